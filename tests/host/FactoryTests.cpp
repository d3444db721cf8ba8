// The plug-in factory as a VST3 host reads it straight from the module: the
// factory's own information, its classes (the component and the controller, and
// on JUCE 8 the wrapper's compatibility class) with their categories, names,
// versions and class IDs, and a clean exit.

#include "FrameworkFacts.h"
#include "Vst3Module.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/vsttypes.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{
using namespace Steinberg;
using sumfloor::host::Vst3Module;

using ClassID = std::array<unsigned char, 16>;

// Where a class ID's bytes sit in a TUID. The IDs below are written most
// significant byte first, as the SDK's string form shows them; on Windows the SDK
// lays a TUID out as a COM GUID, whose first three fields (4, 2 and 2 bytes) are
// little-endian words.
constexpr std::array<size_t, 16> tuidPosition =
#if COM_COMPATIBLE
    { 3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15 };
#else
    { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
#endif

ClassID toClassID (const TUID cid)
{
    ClassID bytes {};

    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (unsigned char) cid[tuidPosition[i]];

    return bytes;
}

// Two words most significant byte first, then "Qntm" and "Smfl".
constexpr ClassID componentID { 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB, 'Q', 'n', 't', 'm', 'S', 'm', 'f', 'l' };
constexpr ClassID controllerID { 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x34, 0xAB, 0xCD, 'Q', 'n', 't', 'm', 'S', 'm', 'f', 'l' };
constexpr ClassID compatibilityID { 0xAB, 0xCD, 0xEF, 0x01, 0xC0, 0xDE, 0xF0, 0x0D, 'Q', 'n', 't', 'm', 'S', 'm', 'f', 'l' };

std::string toUtf8 (const char16* text)
{
    std::string result;

    for (; *text != 0; ++text)
        result += *text < 0x80 ? (char) *text : '?';

    return result;
}

struct FactoryTest : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_EQ (module.problem, "");
    }

    template <typename Interface>
    Interface* query()
    {
        void* found = nullptr;
        return module.factory->queryInterface (Interface::iid, &found) == kResultOk ? static_cast<Interface*> (found)
                                                                                       : nullptr;
    }

    Vst3Module module { SUMFLOOR_VST3_MODULE };
};

TEST_F (FactoryTest, FactoryInfoNamesTheVendorOnly)
{
    PFactoryInfo info;
    ASSERT_EQ (module.factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "Quintmere");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, 16);
    EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);
}

TEST_F (FactoryTest, ListsTheComponentAndTheControllerWithTheirIdentity)
{
    const auto* framework = sumfloor::host::frameworkFacts();
    ASSERT_NE (framework, nullptr) << "no expected facts for JUCE " SUMFLOOR_JUCE_VERSION;

    struct Expected
    {
        const char* category;
        ClassID cid;
        const char* subCategories;
    };

    std::vector<Expected> expected {
        { kVstAudioEffectClass, componentID, "Fx|Spatial" },
        { kVstComponentControllerClass, controllerID, "Fx|Spatial" },
    };

    if (framework->hasCompatibilityClass)
        expected.push_back ({ "Plugin Compatibility Class", compatibilityID, "" });

    ASSERT_EQ (module.factory->countClasses(), (int32) expected.size());

    auto* factory2 = query<IPluginFactory2>();
    auto* factory3 = query<IPluginFactory3>();
    ASSERT_NE (factory2, nullptr);
    ASSERT_NE (factory3, nullptr);

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.category);
        int found = 0;

        for (int32 index = 0; index < module.factory->countClasses(); ++index)
        {
            PClassInfo info;
            PClassInfo2 info2;
            PClassInfoW infoW;
            ASSERT_EQ (module.factory->getClassInfo (index, &info), kResultOk);
            ASSERT_EQ (factory2->getClassInfo2 (index, &info2), kResultOk);
            ASSERT_EQ (factory3->getClassInfoUnicode (index, &infoW), kResultOk);

            if (std::string (info2.category) != e.category)
                continue;

            ++found;
            EXPECT_STREQ (info.category, e.category);
            EXPECT_STREQ (info.name, "Sumfloor");
            EXPECT_EQ (info.cardinality, 0x7FFFFFFF);
            EXPECT_EQ (info.cardinality, PClassInfo::kManyInstances);
            EXPECT_EQ (toClassID (info.cid), e.cid);

            EXPECT_STREQ (info2.name, "Sumfloor");
            EXPECT_STREQ (info2.subCategories, e.subCategories);
            EXPECT_STREQ (info2.vendor, "Quintmere");
            EXPECT_STREQ (info2.version, SUMFLOOR_VERSION);
            // The SDK version string is the one of the VST3 SDK that the framework
            // bundles and builds the wrapper with.
            EXPECT_STREQ (info2.sdkVersion, kVstVersionString);
            EXPECT_STREQ (info2.sdkVersion, framework->sdkVersion);
            EXPECT_EQ (info2.cardinality, 0x7FFFFFFF);
            EXPECT_EQ (info2.classFlags, 0u);
            EXPECT_EQ (toClassID (info2.cid), e.cid);

            EXPECT_EQ (toUtf8 (infoW.name), "Sumfloor");
            EXPECT_EQ (toUtf8 (infoW.vendor), "Quintmere");
            EXPECT_EQ (toUtf8 (infoW.version), SUMFLOOR_VERSION);
            EXPECT_STREQ (infoW.subCategories, e.subCategories);
            EXPECT_EQ (infoW.classFlags, 0u);
            EXPECT_EQ (toClassID (infoW.cid), e.cid);
        }

        EXPECT_EQ (found, 1);
    }

    factory3->release();
    factory2->release();
}

TEST_F (FactoryTest, CreatesItsClassesAndRefusesOtherIDs)
{
    const auto create = [&] (const ClassID& cid, const TUID iid)
    {
        TUID tuid;

        for (size_t i = 0; i < cid.size(); ++i)
            tuid[tuidPosition[i]] = (char) cid[i];

        void* object = nullptr;
        const auto result = module.factory->createInstance (tuid, iid, &object);

        if (object != nullptr)
            static_cast<FUnknown*> (object)->release();

        return result == kResultOk && object != nullptr;
    };

    EXPECT_TRUE (create (componentID, Vst::IComponent::iid));
    EXPECT_TRUE (create (componentID, Vst::IAudioProcessor::iid));
    EXPECT_TRUE (create (controllerID, Vst::IEditController::iid));

    auto otherID = componentID;
    otherID[15] = 'x';
    EXPECT_FALSE (create (otherID, Vst::IComponent::iid));
}

TEST_F (FactoryTest, ModuleExitSucceedsAfterTheFactoryIsReleased)
{
    EXPECT_TRUE (module.leave());
}

} // namespace
