// The store page leaves the game only as an http(s) address; anything else in the setting is
// refused with one error line and nothing is opened.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "support/test_world.hpp"

namespace al {
namespace {

struct AddressCase {
    const char* url;
    bool opens;
};

const AddressCase kAddresses[] = {
    {"https://apps.example.com/assemblyline", true},
    {"http://apps.example.com/a?id=1&x=%20", true},
    {"", false},
    {"apps.example.com/assemblyline", false},
    {"file:///etc/passwd", false},
    {"javascript:alert(1)", false},
    {"market://details?id=assemblyline", false},
    {"ftp://apps.example.com/", false},
    {"HTTPS-ish://apps.example.com", false},
    {"https://", false},
    {"https:///etc/passwd", false},
    {"https://apps.example.com/a b", false},
    {"https://apps.example.com/\n--flag", false},
};

TEST(StoreAddress, OnlyWebAddressesPass) {
    for (const AddressCase& c : kAddresses)
        EXPECT_EQ(isWebAddress(c.url), c.opens) << '"' << c.url << '"';
}

TEST(StoreAddress, TheSystemOpenerRefusesAnythingElse) {
    SdlUrlOpener opener;  // refused before SDL is asked, so no display is needed
    for (const AddressCase& c : kAddresses) {
        if (!c.opens) {
            EXPECT_FALSE(opener.open(c.url)) << '"' << c.url << '"';
        }
    }
}

TEST(StoreAddress, TheGameOpensTheSettingOrWritesOneError) {
    for (const AddressCase& c : kAddresses) {
        SCOPED_TRACE(c.url);
        test::TestWorld tw;
        tw.parentalGate = false;  // at once, without the grown-ups' gate
        tw.scene(0, R"({"objects": [{"name": "o"}]})");
        tw.make(c.url);
        tw.world->launch(0);
        tw.world->openStorePage();
        if (c.opens) {
            ASSERT_EQ(tw.platform.urls.opened().size(), 1u);
            EXPECT_EQ(tw.platform.urls.opened()[0], c.url);
            EXPECT_TRUE(tw.errors().empty());
        } else {
            EXPECT_TRUE(tw.platform.urls.opened().empty());
            EXPECT_EQ(tw.errors().size(), 1u);
        }
    }
}

}  // namespace
}  // namespace al
