/*
 * Checks how a display device setup is chosen from an enumeration of adapters, and how the
 * platform builds such an enumeration. Most tests assemble a small fake enumeration with Combo and
 * Adapter, fill in the wanted settings and a set of match options, and pass both to
 * DXUTChooseDeviceSettingsFrom. An option tells how firmly one input field counts: ignored in
 * favour of an ideal value, matched as closely as possible, or preserved, in which case failure to
 * meet it is an error. No window or real device is needed.
 */
#include "framework/DeviceSettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The lists here bound what the tests can ask for. The depth formats are D24S8 and then D16, an
// order that settles ties, and the intervals leave out PRESENT_INTERVAL_ONE so that a preserved
// request for it has to fail.
DeviceCombo Combo(uint32_t adapter, bool windowed, SurfaceFormat format = SurfaceFormat::X8R8G8B8) {
    DeviceCombo c;
    c.adapterOrdinal = adapter;
    c.deviceType = DeviceType::Hardware;
    c.adapterFormat = format;
    c.backBufferFormat = format;
    c.windowed = windowed;
    c.depthStencilFormats = {DepthFormat::D24S8, DepthFormat::D16};
    c.multisamples = {{0, 0}};
    c.presentIntervals = {PRESENT_INTERVAL_IMMEDIATE, PRESENT_INTERVAL_DEFAULT};
    return c;
}

// One adapter with the given fullscreen sizes and a windowed and a
// fullscreen combination.
AdapterInfo Adapter(uint32_t ordinal, std::vector<std::pair<uint32_t, uint32_t>> sizes, bool hwtl = true) {
    AdapterInfo a;
    a.ordinal = ordinal;
    // The desktop is fixed at 1920x1080 whatever sizes are passed in, and its X8R8G8B8 format
    // decides which windowed combinations are usable.
    a.desktop = {1920, 1080, 60, SurfaceFormat::X8R8G8B8};
    for (auto [w, h] : sizes) a.modes.push_back({w, h, 60, SurfaceFormat::X8R8G8B8});
    DeviceInfo d;
    d.caps.hardwareTransformAndLight = hwtl;
    d.combos = {Combo(ordinal, true), Combo(ordinal, false)};
    a.devices.push_back(d);
    return a;
}

TEST(ChooseDeviceSettings, AdapterZeroWinsWhenTheOrdinalIsIgnored) {
    DeviceEnumeration e;
    // Adapter 1 is listed first and is also the one asked for, so an answer of 0 can come neither
    // from list order nor from the input.
    e.adapters = {Adapter(1, {{1024, 768}}), Adapter(0, {{1024, 768}})};
    DXUTDeviceSettings in, out;
    in.AdapterOrdinal = 1;
    // Null match options leave the input without influence, which is why both the ordinal and the
    // windowed flag come out at their ideal values.
    ASSERT_EQ(DXUTChooseDeviceSettingsFrom(e, &out, &in, nullptr), S_OK);
    EXPECT_EQ(out.AdapterOrdinal, 0u);
    EXPECT_TRUE(out.pp.windowed);  // the ideal of an ignored windowed flag
}

// The distance to a mode is the width difference plus the height difference, measured from
// 1024x768. In the last row 640x480 costs 384 + 288 = 672 and 1920x1080 costs 896 + 312 = 1208, so
// the smaller mode wins.
TEST(ChooseDeviceSettings, FullscreenSizeIsTheDesignSizeOrTheNearestMode) {
    const struct {
        std::vector<std::pair<uint32_t, uint32_t>> modes;
        uint32_t w, h;
    } cases[] = {
        {{{800, 600}, {1024, 768}, {1920, 1080}}, 1024, 768},
        {{{800, 600}, {1280, 720}, {1920, 1080}}, 1280, 720},  // 256 + 48 beats 224 + 168
        {{{640, 480}, {1920, 1080}}, 640, 480},
    };
    for (const auto& c : cases) {
        DeviceEnumeration e;
        e.adapters = {Adapter(0, c.modes)};
        DXUTDeviceSettings in, out;
        in.pp.windowed = false;
        DXUTMatchOptions o;
        // Without this the windowed ideal would win, and a windowed result is not tied to the mode
        // list.
        o.eWindowed = DXUTMT_PRESERVE_INPUT;
        ASSERT_EQ(DXUTChooseDeviceSettingsFrom(e, &out, &in, &o), S_OK);
        EXPECT_FALSE(out.pp.windowed);
        EXPECT_EQ(out.pp.backBufferWidth, c.w);
        EXPECT_EQ(out.pp.backBufferHeight, c.h);
        // The combination lists the immediate interval first, so this value shows a preference and
        // not just the first entry.
        EXPECT_EQ(out.pp.presentationInterval, PRESENT_INTERVAL_DEFAULT);
        EXPECT_EQ(out.pp.fullScreenRefreshRate, 60u);
    }
}

TEST(ChooseDeviceSettings, WindowedTakesTheWantedSizeUnchanged) {
    DeviceEnumeration e;
    e.adapters = {Adapter(0, {{1024, 768}})};
    DXUTDeviceSettings in, out;
    in.pp.windowed = true;
    // 800x600 is deliberately not among the adapter's modes. A windowed back buffer need not match
    // a display mode, so the size must come back as given and not snap to 1024x768.
    in.pp.backBufferWidth = 800;
    in.pp.backBufferHeight = 600;
    DXUTMatchOptions o;
    o.eWindowed = DXUTMT_PRESERVE_INPUT;
    o.eResolution = DXUTMT_CLOSEST_TO_INPUT;
    o.ePresentInterval = DXUTMT_CLOSEST_TO_INPUT;
    ASSERT_EQ(DXUTChooseDeviceSettingsFrom(e, &out, &in, &o), S_OK);
    EXPECT_TRUE(out.pp.windowed);
    EXPECT_EQ(out.pp.backBufferWidth, 800u);
    EXPECT_EQ(out.pp.backBufferHeight, 600u);
    EXPECT_EQ(out.pp.fullScreenRefreshRate, 0u);
    EXPECT_EQ(out.pp.presentationInterval, PRESENT_INTERVAL_DEFAULT);  // offered, so kept
    EXPECT_EQ(out.pp.backBufferCount, 1u);
    EXPECT_EQ(out.pp.swapEffect, SwapEffect::Discard);
    EXPECT_TRUE(out.pp.enableAutoDepthStencil);
    // D24S8 is 8 depth bits short of 32 and carries 8 stencil bits, while D16 is 16 bits short.
    // Swapping the two formats in Combo would therefore change this result.
    EXPECT_EQ(out.pp.autoDepthStencilFormat, DepthFormat::D24S8);  // ties with D16 at a cost of 16: the earlier wins
}

TEST(ChooseDeviceSettings, NoHardwareTransformMeansSoftwareProcessing) {
    DeviceEnumeration e;
    e.adapters = {Adapter(0, {{1024, 768}}, false)};
    // Both of these options may deviate from the input, so a request for hardware processing is
    // replaced and does not fail.
    const MatchType options[] = {DXUTMT_IGNORE_INPUT, DXUTMT_CLOSEST_TO_INPUT};
    for (MatchType m : options) {
        DXUTDeviceSettings in, out;
        in.BehaviorFlags = CREATE_HARDWARE_VERTEXPROCESSING | CREATE_PUREDEVICE;
        DXUTMatchOptions o;
        o.eVertexProcessing = m;
        ASSERT_EQ(DXUTChooseDeviceSettingsFrom(e, &out, &in, &o), S_OK);
        EXPECT_EQ(out.BehaviorFlags & VERTEXPROCESSING_MASK, CREATE_SOFTWARE_VERTEXPROCESSING) << m;
        // The pure device flag has to go as well, because Direct3D 9 allows it only together with
        // hardware vertex processing.
        EXPECT_EQ(out.BehaviorFlags & CREATE_PUREDEVICE, 0u) << m;
    }
    // Preserved hardware processing cannot be met at all.
    DXUTDeviceSettings in, out;
    in.BehaviorFlags = CREATE_HARDWARE_VERTEXPROCESSING;
    DXUTMatchOptions o;
    o.eVertexProcessing = DXUTMT_PRESERVE_INPUT;
    EXPECT_EQ(DXUTChooseDeviceSettingsFrom(e, &out, &in, &o), DXUTERR_NOCOMPATIBLEDEVICES);
}

TEST(ChooseDeviceSettings, UnmetPreservedOptionsFailAndLeaveTheOutputAlone) {
    DeviceEnumeration e;
    e.adapters = {Adapter(0, {{1024, 768}})};
    // Each row preserves an input that the single adapter cannot offer. The lambdas capture
    // nothing, so they convert to the plain function pointer stored here.
    const struct {
        void (*set)(DXUTDeviceSettings&, DXUTMatchOptions&);
    } cases[] = {
        {[](DXUTDeviceSettings& in, DXUTMatchOptions& o) {
             in.AdapterOrdinal = 3;
             o.eAdapterOrdinal = DXUTMT_PRESERVE_INPUT;
         }},
        {[](DXUTDeviceSettings& in, DXUTMatchOptions& o) {
             in.deviceType = DeviceType::Reference;
             o.eDeviceType = DXUTMT_PRESERVE_INPUT;
         }},
        {[](DXUTDeviceSettings& in, DXUTMatchOptions& o) {
             // The fullscreen flag must be preserved too, since a windowed combination would
             // accept 1000x700 without a matching mode.
             in.pp.windowed = false;
             in.pp.backBufferWidth = 1000;
             in.pp.backBufferHeight = 700;
             o.eWindowed = DXUTMT_PRESERVE_INPUT;
             o.eResolution = DXUTMT_PRESERVE_INPUT;
         }},
        {[](DXUTDeviceSettings& in, DXUTMatchOptions& o) {
             in.pp.presentationInterval = PRESENT_INTERVAL_ONE;
             o.ePresentInterval = DXUTMT_PRESERVE_INPUT;
         }},
        {[](DXUTDeviceSettings& in, DXUTMatchOptions& o) {
             in.pp.autoDepthStencilFormat = DepthFormat::D32;
             o.eDepthFormat = DXUTMT_PRESERVE_INPUT;
         }},
    };
    for (const auto& c : cases) {
        DXUTDeviceSettings in, out;
        DXUTMatchOptions o;
        c.set(in, o);
        // 77 is a marker that no adapter carries. Finding it afterwards shows that the output is
        // written only once a choice has succeeded.
        out.AdapterOrdinal = 77;
        EXPECT_EQ(DXUTChooseDeviceSettingsFrom(e, &out, &in, &o), DXUTERR_NOCOMPATIBLEDEVICES);
        EXPECT_EQ(out.AdapterOrdinal, 77u);
    }
    DXUTDeviceSettings in;
    EXPECT_EQ(DXUTChooseDeviceSettingsFrom(e, nullptr, &in, nullptr), E_INVALIDARG);
}

TEST(ChooseDeviceSettings, WindowedNeedsTheDesktopFormat) {
    DeviceEnumeration e;
    AdapterInfo a = Adapter(0, {{1024, 768}});
    // Replaces the helper's combinations with 16-bit ones while the desktop stays X8R8G8B8, so the
    // windowed entry mismatches the desktop and the fullscreen one may switch to its own format.
    a.devices[0].combos = {Combo(0, true, SurfaceFormat::R5G6B5), Combo(0, false, SurfaceFormat::R5G6B5)};
    e.adapters = {a};
    DXUTDeviceSettings in, out;
    in.pp.windowed = true;
    DXUTMatchOptions o;
    o.eWindowed = DXUTMT_PRESERVE_INPUT;
    EXPECT_EQ(DXUTChooseDeviceSettingsFrom(e, &out, &in, &o), DXUTERR_NOCOMPATIBLEDEVICES);
    in.pp.windowed = false;
    ASSERT_EQ(DXUTChooseDeviceSettingsFrom(e, &out, &in, &o), S_OK);
    EXPECT_EQ(out.AdapterFormat, SurfaceFormat::R5G6B5);
    // The 12 is 4 depth bits too many plus 8 stencil bits.
    EXPECT_EQ(out.pp.autoDepthStencilFormat, DepthFormat::D16);  // 20 bits wanted: D16 costs 4, D24S8 12
}

TEST(PlatformEnumeration, OffersTheDesktopAndSmallerCommonModes) {
    plat::Capabilities caps;
    // The texture limit lies well above the desktop size.
    caps.maxTextureWidth = caps.maxTextureHeight = 4096;
    const DeviceEnumeration e = BuildPlatformEnumeration(1280, 1024, caps, nullptr);
    ASSERT_EQ(e.adapters.size(), 1u);
    const AdapterInfo& a = e.adapters[0];
    EXPECT_EQ(a.desktop.width, 1280u);
    bool has1024 = false, hasTooWide = false;
    // The flags gather over the whole list, so one oversized mode anywhere is enough to fail the
    // test.
    for (const DisplayMode& m : a.modes) {
        has1024 |= m.width == 1024 && m.height == 768;
        hasTooWide |= m.width > 1280 || m.height > 1024;
    }
    EXPECT_TRUE(has1024);
    EXPECT_FALSE(hasTooWide);
    // The callback returns true to keep a combination. This one turns down the windowed ones, so
    // none may remain in the result.
    const DeviceEnumeration none = BuildPlatformEnumeration(
        1280, 1024, caps, [](const DeviceCaps&, SurfaceFormat, SurfaceFormat, bool windowed) { return !windowed; });
    for (const DeviceCombo& c : none.adapters[0].devices[0].combos) EXPECT_FALSE(c.windowed);
}

} // namespace
