// The built bundle as a host's LV2 discovery (lilv) reads it among all the
// others: the plug-in's URI, name, vendor (with no homepage or e-mail), class
// and ports, the features it requires and the four parameters it offers, with
// their ranges, defaults and the slope's scale points.

#include <lilv/lilv.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
const std::string pluginUri = SUMFLOOR_LV2_URI;
const std::string lv2 = "http://lv2plug.in/ns/lv2core#", rdfs = "http://www.w3.org/2000/01/rdf-schema#",
                  rdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#", patch = "http://lv2plug.in/ns/ext/patch#";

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

    std::string valueOf (const LilvNode* subject, const std::string& predicate)
    {
        auto* found = lilv_world_get (world, subject, node (predicate), nullptr);
        const auto result = text (found);
        lilv_node_free (found);
        return result;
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

TEST_F (Discovery, HasStereoAudioInAndOutAndTheWrappersPorts)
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
        { "enabled", "ControlPort", true },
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

TEST_F (Discovery, OffersTheFourParametersWithRangesAndDefaults)
{
    struct Expected
    {
        const char* label;
        const char* minimum;
        const char* maximum;
        const char* defaultValue;
    };

    const std::map<std::string, Expected> expected {
        { pluginUri + ":freq", { "Sumfloor", "20", "500", "120" } },
        { pluginUri + ":slope", { "Slope", "0", "2", "1" } },
        { pluginUri + ":width", { "Width above", "0", "200", "100" } },
        { pluginUri + ":listen", { "Listen to removed", "0", "1", "0" } },
    };

    auto* pluginNode = node (pluginUri);
    auto* writable = lilv_world_find_nodes (world, pluginNode, node (patch + "writable"), nullptr);
    auto* readable = lilv_world_find_nodes (world, pluginNode, node (patch + "readable"), nullptr);
    ASSERT_EQ (lilv_nodes_size (writable), expected.size());
    EXPECT_EQ (uris (readable), uris (writable));

    for (const auto& parameter : uris (writable))
    {
        SCOPED_TRACE (parameter);
        const auto found = expected.find (parameter);
        ASSERT_NE (found, expected.end());
        auto* subject = node (parameter);
        EXPECT_EQ (valueOf (subject, rdfs + "label"), found->second.label);
        EXPECT_EQ (valueOf (subject, lv2 + "minimum"), found->second.minimum);
        EXPECT_EQ (valueOf (subject, lv2 + "maximum"), found->second.maximum);
        EXPECT_EQ (valueOf (subject, lv2 + "default"), found->second.defaultValue);
        EXPECT_EQ (valueOf (subject, rdfs + "range"), "http://lv2plug.in/ns/ext/atom#Float");
    }

    lilv_nodes_free (writable);
    lilv_nodes_free (readable);
}

// A host's menu for a choice: each scale point's label at the plain value the
// host then sends.
TEST_F (Discovery, ScalePointsLabelTheChoicesAtTheirPlainValues)
{
    const std::map<std::string, std::map<std::string, std::string>> expected {
        { pluginUri + ":slope", { { "0", "12 dB/oct" }, { "1", "24 dB/oct" }, { "2", "48 dB/oct" } } },
        { pluginUri + ":listen", { { "0", "Off" }, { "1", "On" } } },
    };

    for (const auto& [parameter, points] : expected)
    {
        SCOPED_TRACE (parameter);
        auto* found = lilv_world_find_nodes (world, node (parameter), node (lv2 + "scalePoint"), nullptr);
        std::map<std::string, std::string> labels;

        LILV_FOREACH (nodes, i, found)
        {
            const auto* point = lilv_nodes_get (found, i);
            labels[valueOf (point, rdf + "value")] = valueOf (point, rdfs + "label");
        }

        EXPECT_EQ (labels, points);
        lilv_nodes_free (found);
    }
}

} // namespace
