// The built bundle as a host's LV2 discovery (lilv) reads it among all the
// others: the plug-in's URI, name, vendor (with no homepage or e-mail), class
// and ports, the features it requires and the four parameters it offers as
// control ports, with their ranges, defaults, units and properties and the
// slope's scale points.

#include <lilv/lilv.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
const std::string pluginUri = SUMFLOOR_LV2_URI;
const std::string lv2 = "http://lv2plug.in/ns/lv2core#", patch = "http://lv2plug.in/ns/ext/patch#";

struct Discovery : ::testing::Test
{
    void SetUp() override
    {
        // Everything a host loads: ~/.lv2 (in the tests' home, a link to the built
        // bundle) and the system's LV2 folders, vocabularies included.
        world = lilv_world_new();
        ASSERT_NE (world, nullptr);
        lilv_world_load_all (world);

        auto* uri = node (pluginUri);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        ASSERT_NE (plugin, nullptr) << "no plug-in " << pluginUri << " (~/.lv2 should hold " << SUMFLOOR_LV2_BUNDLE << ")";

        // The description files the manifest points to, which lilv reads on demand.
        ASSERT_GT (lilv_world_load_resource (world, uri), 0);
    }

    void TearDown() override
    {
        for (auto* n : nodes)
            lilv_node_free (n);

        lilv_world_free (world);
    }

    // A URI node freed with the fixture.
    LilvNode* node (const std::string& uri)
    {
        return nodes.emplace_back (lilv_new_uri (world, uri.c_str()));
    }

    static std::string text (const LilvNode* n)
    {
        return n != nullptr ? lilv_node_as_string (n) : "(none)";
    }

    const LilvPort* portBySymbol (const char* symbol)
    {
        auto* symbolNode = lilv_new_string (world, symbol);
        const auto* port = lilv_plugin_get_port_by_symbol (plugin, symbolNode);
        lilv_node_free (symbolNode);
        return port;
    }

    // In no particular order, as the description gives none.
    std::set<std::string> uris (const LilvNodes* collection)
    {
        std::set<std::string> result;

        LILV_FOREACH (nodes, i, collection)
            result.insert (text (lilv_nodes_get (collection, i)));

        return result;
    }

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    std::vector<LilvNode*> nodes;
};

TEST_F (Discovery, ListsThePluginWithItsNameAndVendor)
{
    EXPECT_EQ (text (lilv_plugin_get_uri (plugin)), pluginUri);
    EXPECT_TRUE (lilv_plugin_verify (plugin));

    auto* name = lilv_plugin_get_name (plugin);
    EXPECT_EQ (text (name), "Sumfloor");
    lilv_node_free (name);

    // The class hosts sort plug-ins by: the plain plug-in class, no other type.
    EXPECT_EQ (text (lilv_plugin_class_get_uri (lilv_plugin_get_class (plugin))), lv2 + "Plugin");

    auto* author = lilv_plugin_get_author_name (plugin);
    EXPECT_EQ (text (author), "Quintmere");
    lilv_node_free (author);

    // The identity gives no homepage or e-mail; an empty URI in their place would
    // be read as the description file's own path.
    auto* homepage = lilv_plugin_get_author_homepage (plugin);
    EXPECT_EQ (text (homepage), "(none)");
    lilv_node_free (homepage);

    auto* email = lilv_plugin_get_author_email (plugin);
    EXPECT_EQ (text (email), "(none)");
    lilv_node_free (email);
}

// The wrapper's ports keep their numbers; the parameters' follow them. A host
// that connects only audio and control ports may leave the event ports out.
TEST_F (Discovery, HasStereoAudioInAndOutTheWrappersPortsThenTheParameters)
{
    struct Expected
    {
        const char* symbol;
        const char* kind;
        bool input;
    };

    const std::string atom = "http://lv2plug.in/ns/ext/atom#AtomPort";
    const Expected expected[] = {
        { "audio_in_1", "AudioPort", true },   { "audio_in_2", "AudioPort", true },
        { "audio_out_1", "AudioPort", false }, { "audio_out_2", "AudioPort", false },
        { "in", "", true },                    { "out", "", false },
        { "latency", "ControlPort", false },   { "freeWheeling", "ControlPort", true },
        { "enabled", "ControlPort", true },    { "freq", "ControlPort", true },
        { "slope", "ControlPort", true },      { "width", "ControlPort", true },
        { "listen", "ControlPort", true },
    };

    ASSERT_EQ (lilv_plugin_get_num_ports (plugin), std::size (expected));

    for (uint32_t i = 0; i < std::size (expected); ++i)
    {
        SCOPED_TRACE (expected[i].symbol);
        const auto* port = lilv_plugin_get_port_by_index (plugin, i);
        EXPECT_EQ (text (lilv_port_get_symbol (plugin, port)), expected[i].symbol);
        const auto kind = expected[i].kind[0] != 0 ? lv2 + expected[i].kind : atom;
        EXPECT_TRUE (lilv_port_is_a (plugin, port, node (kind)));
        EXPECT_TRUE (lilv_port_is_a (plugin, port, node (lv2 + (expected[i].input ? "InputPort" : "OutputPort"))));
    }

    EXPECT_EQ (lilv_plugin_get_latency_port_index (plugin), 6u);

    for (const auto* symbol : { "in", "out" })
        EXPECT_TRUE (lilv_port_has_property (plugin, portBySymbol (symbol), node (lv2 + "connectionOptional"))) << symbol;

    auto* midiEvent = node ("http://lv2plug.in/ns/ext/midi#MidiEvent");

    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
        EXPECT_FALSE (lilv_port_supports_event (plugin, lilv_plugin_get_port_by_index (plugin, i), midiEvent));
}

// The promise of bounded blocks is optional: the plug-in's entry bounds them itself.
TEST_F (Discovery, RequiresTheHostFeaturesTheWrapperNeeds)
{
    auto* required = lilv_plugin_get_required_features (plugin);
    EXPECT_EQ (uris (required), (std::set<std::string> { "http://lv2plug.in/ns/ext/options#options",
                                                             "http://lv2plug.in/ns/ext/urid#map" }));
    lilv_nodes_free (required);

    auto* optional = lilv_plugin_get_optional_features (plugin);
    EXPECT_EQ (uris (optional), (std::set<std::string> { "http://lv2plug.in/ns/ext/buf-size#boundedBlockLength",
                                                             "http://lv2plug.in/ns/lv2core#hardRTCapable" }));
    lilv_nodes_free (optional);
}

// Each parameter once, as a control port: the plug-in offers no patch
// properties, which hosts that speak both would show a second time.
TEST_F (Discovery, OffersTheFourParametersAsControlPortsWithRangesDefaultsAndUnits)
{
    struct Expected
    {
        const char* symbol;
        const char* name;
        float minimum, maximum, defaultValue;
        const char* unit; // or none
        std::set<std::string> properties;
    };

    const std::string units = "http://lv2plug.in/ns/extensions/units#",
                      pprop = "http://lv2plug.in/ns/ext/port-props#";
    const Expected expected[] = {
        { "freq", "Sumfloor", 20.0f, 500.0f, 120.0f, "hz", { pprop + "logarithmic" } },
        { "slope", "Slope", 0.0f, 2.0f, 1.0f, nullptr, { lv2 + "integer", lv2 + "enumeration" } },
        { "width", "Width above", 0.0f, 200.0f, 100.0f, "pc", {} },
        { "listen", "Listen to removed", 0.0f, 1.0f, 0.0f, nullptr, { lv2 + "toggled" } },
    };

    for (const auto& parameter : expected)
    {
        SCOPED_TRACE (parameter.symbol);
        const auto* port = portBySymbol (parameter.symbol);
        ASSERT_NE (port, nullptr);

        auto* name = lilv_port_get_name (plugin, port);
        EXPECT_EQ (text (name), parameter.name);
        lilv_node_free (name);

        LilvNode *defaultValue = nullptr, *minimum = nullptr, *maximum = nullptr;
        lilv_port_get_range (plugin, port, &defaultValue, &minimum, &maximum);
        EXPECT_EQ (lilv_node_as_float (minimum), parameter.minimum);
        EXPECT_EQ (lilv_node_as_float (maximum), parameter.maximum);
        EXPECT_EQ (lilv_node_as_float (defaultValue), parameter.defaultValue);
        lilv_node_free (defaultValue);
        lilv_node_free (minimum);
        lilv_node_free (maximum);

        auto* unit = lilv_port_get (plugin, port, node (units + "unit"));
        EXPECT_EQ (text (unit), parameter.unit != nullptr ? units + parameter.unit : "(none)");
        lilv_node_free (unit);

        auto* properties = lilv_port_get_properties (plugin, port);
        EXPECT_EQ (uris (properties), parameter.properties);
        lilv_nodes_free (properties);
    }

    auto* pluginNode = node (pluginUri);

    for (const auto* list : { "writable", "readable" })
    {
        auto* found = lilv_world_find_nodes (world, pluginNode, node (patch + list), nullptr);
        EXPECT_EQ (uris (found), std::set<std::string>()) << list;
        lilv_nodes_free (found);
    }
}

// A host's menu for the slope: each scale point's label at the plain value the
// host then sends.
TEST_F (Discovery, ScalePointsLabelTheSlopesChoicesAtTheirPlainValues)
{
    auto* points = lilv_port_get_scale_points (plugin, portBySymbol ("slope"));
    std::map<float, std::string> labels;

    LILV_FOREACH (scale_points, i, points)
    {
        const auto* point = lilv_scale_points_get (points, i);
        labels[lilv_node_as_float (lilv_scale_point_get_value (point))] = text (lilv_scale_point_get_label (point));
    }

    lilv_scale_points_free (points);
    EXPECT_EQ (labels, (std::map<float, std::string> { { 0.0f, "12 dB/oct" }, { 1.0f, "24 dB/oct" }, { 2.0f, "48 dB/oct" } }));
}

} // namespace
