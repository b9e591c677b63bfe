/*
 * Picks the display settings nearest to a request, and builds the list they are picked from.
 * DXUTChooseDeviceSettingsFrom completes the request with BuildIdeal, drops combos that break a
 * preserved field with MatchesPreserved, ranks the others with Score and turns the winner into
 * full settings with BuildValid. The match options steer this field by field: ignore takes a
 * default, preserve makes the input a condition, closest pulls the choice towards it. No state is
 * kept between calls; results depend on the arguments alone.
 */
#include "framework/DeviceSettings.h"

#include <algorithm>
#include <cstdlib>

// Bits of one channel, not of the pixel. R5G6B5 counts as 5 in spite of its sixth green bit; a
// format not listed gives 0.
int ColorChannelBits(SurfaceFormat format) {
    switch (format) {
    case SurfaceFormat::X8R8G8B8:
    case SurfaceFormat::A8R8G8B8: return 8;
    case SurfaceFormat::A2R10G10B10: return 10;
    case SurfaceFormat::R5G6B5:
    case SurfaceFormat::X1R5G5B5:
    case SurfaceFormat::A1R5G5B5: return 5;
    default: return 0;
    }
}

// D24X8 and D24S8 are equal here; only StencilBits tells them apart.
int DepthBits(DepthFormat format) {
    switch (format) {
    case DepthFormat::D16: return 16;
    case DepthFormat::D24X8:
    case DepthFormat::D24S8: return 24;
    case DepthFormat::D32: return 32;
    default: return 0;
    }
}

int StencilBits(DepthFormat format) { return format == DepthFormat::D24S8 ? 8 : 0; }

// The pointer refers into the enumeration, so it holds only while that lives and its lists are
// unchanged.
const AdapterInfo* DeviceEnumeration::FindAdapter(uint32_t ordinal) const {
    for (const AdapterInfo& a : adapters)
        if (a.ordinal == ordinal) return &a;
    return nullptr;
}

const DeviceInfo* DeviceEnumeration::FindDevice(uint32_t ordinal, DeviceType type) const {
    const AdapterInfo* a = FindAdapter(ordinal);
    if (!a) return nullptr;
    for (const DeviceInfo& d : a->devices)
        if (d.deviceType == type) return &d;
    return nullptr;
}

namespace {

constexpr uint32_t kDefaultWidth = 1024;
constexpr uint32_t kDefaultHeight = 768;

// An exact match gives 1; otherwise 0.9 less 0.2 per bit of difference, never below 0. X8R8G8B8
// scores 0.9 against A8R8G8B8, 0.5 against A2R10G10B10 and 0.3 against R5G6B5.
float FormatScore(SurfaceFormat a, SurfaceFormat b) {
    if (a == b) return 1.0f;
    const int diff = std::abs(ColorChannelBits(a) - ColorChannelBits(b));
    return std::max(0.9f - 0.2f * static_cast<float>(diff), 0.0f);
}

// Mixed processing counts as hardware, since it too needs a device that can transform and light.
bool WantsHardwareProcessing(uint32_t flags) {
    return (flags & (CREATE_HARDWARE_VERTEXPROCESSING | CREATE_MIXED_VERTEXPROCESSING)) != 0;
}

bool HasMode(const AdapterInfo& adapter, SurfaceFormat format, uint32_t w, uint32_t h) {
    for (const DisplayMode& m : adapter.modes)
        if (m.format == format && m.width == w && m.height == h) return true;
    return false;
}

bool HasRefresh(const AdapterInfo& adapter, SurfaceFormat format, uint32_t rate) {
    for (const DisplayMode& m : adapter.modes)
        if (m.format == format && m.refreshRate == rate) return true;
    return false;
}

bool HasInterval(const DeviceCombo& combo, uint32_t interval) {
    return std::find(combo.presentIntervals.begin(), combo.presentIntervals.end(), interval) !=
           combo.presentIntervals.end();
}

// maxQuality is the highest level on offer, so a lower requested quality matches as well.
bool HasMultisample(const DeviceCombo& combo, uint32_t type, uint32_t quality) {
    for (const MultisampleOption& m : combo.multisamples)
        if (m.type == type && m.maxQuality >= quality) return true;
    return false;
}

// The hard filter: the first preserved field the combo cannot serve rejects it. Fields to be
// ignored or only approached pass here and weigh in Score instead.
bool MatchesPreserved(const AdapterInfo& adapter, const DeviceInfo& device, const DeviceCombo& combo,
                      const DXUTDeviceSettings& in, const DXUTMatchOptions& o) {
    if (o.eAdapterOrdinal == DXUTMT_PRESERVE_INPUT && combo.adapterOrdinal != in.AdapterOrdinal) return false;
    if (o.eDeviceType == DXUTMT_PRESERVE_INPUT && combo.deviceType != in.deviceType) return false;
    if (o.eWindowed == DXUTMT_PRESERVE_INPUT && combo.windowed != in.pp.windowed) return false;
    if (o.eAdapterFormat == DXUTMT_PRESERVE_INPUT && combo.adapterFormat != in.AdapterFormat) return false;
    // Only a request for hardware or mixed processing can fail; software processing passes on any
    // device.
    if (o.eVertexProcessing == DXUTMT_PRESERVE_INPUT && WantsHardwareProcessing(in.BehaviorFlags) &&
        !device.caps.hardwareTransformAndLight)
        return false;
    if (o.eResolution == DXUTMT_PRESERVE_INPUT &&
        !HasMode(adapter, combo.adapterFormat, in.pp.backBufferWidth, in.pp.backBufferHeight))
        return false;
    if (o.eBackBufferFormat == DXUTMT_PRESERVE_INPUT && combo.backBufferFormat != in.pp.backBufferFormat)
        return false;
    if (o.eMultiSample == DXUTMT_PRESERVE_INPUT &&
        !HasMultisample(combo, in.pp.multiSampleType, in.pp.multiSampleQuality))
        return false;
    // Preserved depth and stencil must be met by one and the same format. Keeping 24 and 8 bits
    // needs D24S8: D24X8 has the depth but fails on the stencil, and D16 fails on the depth.
    if (o.eDepthFormat == DXUTMT_PRESERVE_INPUT || o.eStencilFormat == DXUTMT_PRESERVE_INPUT) {
        bool found = false;
        for (DepthFormat f : combo.depthStencilFormats) {
            if (o.eDepthFormat == DXUTMT_PRESERVE_INPUT && DepthBits(f) != DepthBits(in.pp.autoDepthStencilFormat))
                continue;
            if (o.eStencilFormat == DXUTMT_PRESERVE_INPUT &&
                StencilBits(f) != StencilBits(in.pp.autoDepthStencilFormat))
                continue;
            found = true;
            break;
        }
        if (!found) return false;
    }
    // Windowed combos are exempt because BuildValid gives them a rate of 0 anyway.
    if (o.eRefreshRate == DXUTMT_PRESERVE_INPUT && !combo.windowed &&
        !HasRefresh(adapter, combo.adapterFormat, in.pp.fullScreenRefreshRate))
        return false;
    if (o.ePresentInterval == DXUTMT_PRESERVE_INPUT && !HasInterval(combo, in.pp.presentationInterval)) return false;
    return true;
}

// The weights form ranks. The terms below the window state add up to 8.4 at most, less than its
// 10; with it they reach 18.4, less than the 100 of the device type; and all of these together
// stay below the 1000 of the adapter. A new term must keep these gaps, or minor matches could
// outvote the adapter.
float Score(const AdapterInfo& adapter, const DeviceInfo& device, const DeviceCombo& combo,
            const DXUTDeviceSettings& ideal) {
    float score = 0.0f;
    if (combo.adapterOrdinal == ideal.AdapterOrdinal) score += 1000.0f;
    if (combo.deviceType == ideal.deviceType) score += 100.0f;
    // The 0.1 terms are preferences: they decide between combos that meet the request equally
    // well.
    if (combo.deviceType == DeviceType::Hardware) score += 0.1f;
    if (combo.windowed == ideal.pp.windowed) score += 10.0f;
    score += FormatScore(combo.adapterFormat, ideal.AdapterFormat);
    if (!combo.windowed) {
        // A desktop with fewer than 8 bits per channel is replaced by X8R8G8B8, so full screen
        // leans to the deeper format even on a 16-bit desktop.
        const SurfaceFormat desktop = ColorChannelBits(adapter.desktop.format) < 8 ? SurfaceFormat::X8R8G8B8
                                                                                    : adapter.desktop.format;
        if (combo.adapterFormat == desktop) score += 0.1f;
    }
    if (WantsHardwareProcessing(ideal.BehaviorFlags) && device.caps.hardwareTransformAndLight) score += 1.0f;
    if (device.caps.hardwareTransformAndLight) score += 0.1f;
    if (HasMode(adapter, combo.adapterFormat, ideal.pp.backBufferWidth, ideal.pp.backBufferHeight)) score += 1.0f;
    score += FormatScore(combo.backBufferFormat, ideal.pp.backBufferFormat);
    if (combo.backBufferFormat == combo.adapterFormat) score += 0.1f;
    if (HasMultisample(combo, ideal.pp.multiSampleType, ideal.pp.multiSampleQuality)) score += 1.0f;
    if (std::find(combo.depthStencilFormats.begin(), combo.depthStencilFormats.end(),
                  ideal.pp.autoDepthStencilFormat) != combo.depthStencilFormats.end())
        score += 1.0f;
    if (HasRefresh(adapter, combo.adapterFormat, ideal.pp.fullScreenRefreshRate)) score += 1.0f;
    if (HasInterval(combo, ideal.pp.presentationInterval)) score += 1.0f;
    return score;
}

// Fills the ignored fields with defaults. The order matters, since later defaults build on earlier
// fields: the adapter format on the adapter and window state, the back buffer on the adapter
// format, the depth format on the back buffer.
DXUTDeviceSettings BuildIdeal(const DeviceEnumeration& e, const DXUTDeviceSettings& in, const DXUTMatchOptions& o) {
    DXUTDeviceSettings ideal;
    ideal.AdapterOrdinal = o.eAdapterOrdinal != DXUTMT_IGNORE_INPUT ? in.AdapterOrdinal : 0;
    ideal.deviceType = o.eDeviceType != DXUTMT_IGNORE_INPUT ? in.deviceType : DeviceType::Hardware;
    ideal.pp.windowed = o.eWindowed != DXUTMT_IGNORE_INPUT ? in.pp.windowed : true;
    const AdapterInfo* adapter = e.FindAdapter(ideal.AdapterOrdinal);
    // The ordinal may name no adapter in the list; X8R8G8B8 then serves as the desktop format.
    const SurfaceFormat desktop = adapter ? adapter->desktop.format : SurfaceFormat::X8R8G8B8;
    // A window takes the desktop format whatever its depth, because the chooser drops windowed
    // combos with another one. Full screen can switch, so it asks for at least 8 bits per channel.
    if (o.eAdapterFormat != DXUTMT_IGNORE_INPUT)
        ideal.AdapterFormat = in.AdapterFormat;
    else
        ideal.AdapterFormat =
            (ideal.pp.windowed || ColorChannelBits(desktop) >= 8) ? desktop : SurfaceFormat::X8R8G8B8;
    ideal.BehaviorFlags =
        o.eVertexProcessing != DXUTMT_IGNORE_INPUT ? in.BehaviorFlags : CREATE_HARDWARE_VERTEXPROCESSING;
    ideal.pp.backBufferFormat =
        o.eBackBufferFormat != DXUTMT_IGNORE_INPUT ? in.pp.backBufferFormat : ideal.AdapterFormat;
    if (o.eDepthFormat != DXUTMT_IGNORE_INPUT)
        ideal.pp.autoDepthStencilFormat = in.pp.autoDepthStencilFormat;
    else
        ideal.pp.autoDepthStencilFormat =
            ColorChannelBits(ideal.pp.backBufferFormat) >= 8 ? DepthFormat::D32 : DepthFormat::D16;
    ideal.pp.flags = o.ePresentFlags != DXUTMT_IGNORE_INPUT ? in.pp.flags : PRESENTFLAG_DISCARD_DEPTHSTENCIL;
    ideal.pp.fullScreenRefreshRate = o.eRefreshRate != DXUTMT_IGNORE_INPUT ? in.pp.fullScreenRefreshRate : 0;
    if (o.ePresentInterval != DXUTMT_IGNORE_INPUT)
        ideal.pp.presentationInterval = in.pp.presentationInterval;
    else
        ideal.pp.presentationInterval = ideal.pp.windowed ? PRESENT_INTERVAL_IMMEDIATE : PRESENT_INTERVAL_DEFAULT;
    ideal.pp.backBufferWidth = kDefaultWidth;
    ideal.pp.backBufferHeight = kDefaultHeight;
    ideal.pp.backBufferCount = 1;
    ideal.pp.multiSampleType = 0;
    ideal.pp.multiSampleQuality = 0;
    ideal.pp.swapEffect = SwapEffect::Discard;
    return ideal;
}

// Takes the combo's own fields as they are and settles what it leaves open, such as size, depth
// format and refresh rate. Preserved values are copied without another check, so the combo must
// have passed MatchesPreserved with the same input and options.
DXUTDeviceSettings BuildValid(const AdapterInfo& adapter, const DeviceInfo& device, const DeviceCombo& combo,
                              const DXUTDeviceSettings& in, const DXUTMatchOptions& o) {
    DXUTDeviceSettings v;
    v.AdapterOrdinal = combo.adapterOrdinal;
    v.deviceType = combo.deviceType;
    v.AdapterFormat = combo.adapterFormat;
    v.pp.backBufferFormat = combo.backBufferFormat;
    v.pp.windowed = combo.windowed;

    const bool hwtl = device.caps.hardwareTransformAndLight;
    const uint32_t choice = hwtl ? CREATE_HARDWARE_VERTEXPROCESSING : CREATE_SOFTWARE_VERTEXPROCESSING;
    if (o.eVertexProcessing == DXUTMT_PRESERVE_INPUT) {
        v.BehaviorFlags = in.BehaviorFlags;
    } else if (o.eVertexProcessing == DXUTMT_CLOSEST_TO_INPUT) {
        v.BehaviorFlags = in.BehaviorFlags;
        // A device without hardware transform cannot honour these flags, so software processing
        // replaces them. The pure device flag goes too, as it depends on hardware processing;
        // unrelated flags survive.
        if (!hwtl && WantsHardwareProcessing(v.BehaviorFlags)) {
            v.BehaviorFlags &= ~(CREATE_HARDWARE_VERTEXPROCESSING | CREATE_MIXED_VERTEXPROCESSING | CREATE_PUREDEVICE);
            v.BehaviorFlags |= CREATE_SOFTWARE_VERTEXPROCESSING;
        }
    } else {
        v.BehaviorFlags = choice;
    }
    // Flags copied from the input may name no kind of vertex processing, while creating a device
    // needs one, so the device's own choice is added.
    if ((v.BehaviorFlags & VERTEXPROCESSING_MASK) == 0) v.BehaviorFlags |= choice;

    if (o.eResolution == DXUTMT_PRESERVE_INPUT) {
        v.pp.backBufferWidth = in.pp.backBufferWidth;
        v.pp.backBufferHeight = in.pp.backBufferHeight;
    } else {
        uint32_t w = kDefaultWidth, h = kDefaultHeight;
        // A width of 0 means the input holds no size, and 1024x768 stays the target.
        if (o.eResolution == DXUTMT_CLOSEST_TO_INPUT && in.pp.backBufferWidth != 0) {
            w = in.pp.backBufferWidth;
            h = in.pp.backBufferHeight;
        }
        v.pp.backBufferWidth = w;
        v.pp.backBufferHeight = h;
        // A window may have any size, but full screen must use a listed mode. The nearest has the
        // smallest sum of width and height differences: for 1000x700, 1024x768 costs 24 + 68 = 92
        // and 800x600 costs 200 + 100 = 300. Of equal modes the first wins. If no mode has the
        // combo's format, the wanted size stays.
        if (!combo.windowed) {
            long best = 100000;
            for (const DisplayMode& m : adapter.modes) {
                if (m.format != combo.adapterFormat) continue;
                // Signed before subtracting: the unsigned difference of a smaller mode would wrap.
                const long d = std::labs(static_cast<long>(m.width) - static_cast<long>(w)) +
                               std::labs(static_cast<long>(m.height) - static_cast<long>(h));
                if (d < best) {
                    best = d;
                    v.pp.backBufferWidth = m.width;
                    v.pp.backBufferHeight = m.height;
                    if (d == 0) break;
                }
            }
        }
    }

    v.pp.backBufferCount = 1;
    v.pp.multiSampleType = 0;
    v.pp.multiSampleQuality = 0;
    v.pp.swapEffect = SwapEffect::Discard;

    const int bbBits = ColorChannelBits(combo.backBufferFormat);
    const int inDepth = DepthBits(in.pp.autoDepthStencilFormat);
    const int inStencil = StencilBits(in.pp.autoDepthStencilFormat);
    // -1 marks that no format was seen yet; real costs start at 0.
    long bestCost = -1;
    DepthFormat bestDepth = DepthFormat::Unknown;
    // The cheapest format wins, the first one on a tie. With both options ignored and an 8-bit
    // back buffer the depth target is 4 * 8 = 32: D24S8 costs 8 + 8 = 16, D24X8 costs 8 and D16
    // costs 16, so D24X8 is taken.
    for (DepthFormat f : combo.depthStencilFormats) {
        long cost = 0;
        // The 10000 works as a refusal. MatchesPreserved has made sure that some format meets the
        // preserved parts, and that one costs far less.
        if (o.eDepthFormat == DXUTMT_PRESERVE_INPUT)
            cost += DepthBits(f) == inDepth ? 0 : 10000;
        else if (o.eDepthFormat == DXUTMT_CLOSEST_TO_INPUT)
            cost += std::abs(DepthBits(f) - inDepth);
        else
            cost += std::abs(DepthBits(f) - 4 * bbBits);
        if (o.eStencilFormat == DXUTMT_PRESERVE_INPUT)
            cost += StencilBits(f) == inStencil ? 0 : 10000;
        else if (o.eStencilFormat == DXUTMT_CLOSEST_TO_INPUT)
            cost += std::abs(StencilBits(f) - inStencil);
        else
            cost += StencilBits(f);
        if (bestCost < 0 || cost < bestCost) {
            bestCost = cost;
            bestDepth = f;
        }
    }
    // A combo without depth formats leaves the format Unknown and turns the automatic depth buffer
    // off.
    const bool foundDepth = bestCost >= 0;
    v.pp.autoDepthStencilFormat = bestDepth;
    v.pp.enableAutoDepthStencil = foundDepth;

    if (o.ePresentFlags == DXUTMT_PRESERVE_INPUT)
        v.pp.flags = in.pp.flags;
    else if (o.ePresentFlags == DXUTMT_CLOSEST_TO_INPUT)
        v.pp.flags = in.pp.flags | (foundDepth ? PRESENTFLAG_DISCARD_DEPTHSTENCIL : 0);
    else
        v.pp.flags = foundDepth ? PRESENTFLAG_DISCARD_DEPTHSTENCIL : 0;

    // A window runs at the desktop's rate, so none is requested.
    if (combo.windowed) {
        v.pp.fullScreenRefreshRate = 0;
    } else if (o.eRefreshRate == DXUTMT_PRESERVE_INPUT) {
        v.pp.fullScreenRefreshRate = in.pp.fullScreenRefreshRate;
    } else {
        // Needs the final size from above, because only modes of that size and format are
        // compared. With 75 wanted and modes at 60 and 85, the differences are 15 and 10, so 85 is
        // taken. A wanted 0 is passed on without a search, and without a fitting mode the wanted
        // rate stays.
        const uint32_t wanted =
            o.eRefreshRate == DXUTMT_CLOSEST_TO_INPUT ? in.pp.fullScreenRefreshRate : adapter.desktop.refreshRate;
        v.pp.fullScreenRefreshRate = wanted;
        if (wanted != 0) {
            long best = -1;
            for (const DisplayMode& m : adapter.modes) {
                if (m.format != combo.adapterFormat || m.width != v.pp.backBufferWidth ||
                    m.height != v.pp.backBufferHeight)
                    continue;
                const long d = std::labs(static_cast<long>(m.refreshRate) - static_cast<long>(wanted));
                if (best < 0 || d < best) {
                    best = d;
                    v.pp.fullScreenRefreshRate = m.refreshRate;
                }
            }
        }
    }

    // Also the way out when the closest interval is asked for but the combo does not offer it.
    const uint32_t fallback = combo.windowed ? PRESENT_INTERVAL_IMMEDIATE : PRESENT_INTERVAL_DEFAULT;
    if (o.ePresentInterval == DXUTMT_PRESERVE_INPUT)
        v.pp.presentationInterval = in.pp.presentationInterval;
    else if (o.ePresentInterval == DXUTMT_CLOSEST_TO_INPUT && HasInterval(combo, in.pp.presentationInterval))
        v.pp.presentationInterval = in.pp.presentationInterval;
    else
        v.pp.presentationInterval = fallback;
    return v;
}

} // namespace

// A null input means default settings and null options mean default match options; only out is
// required. On failure out is left unwritten.
HRESULT DXUTChooseDeviceSettingsFrom(const DeviceEnumeration& enumeration, DXUTDeviceSettings* out,
                                     const DXUTDeviceSettings* in, const DXUTMatchOptions* options) {
    if (!out) return E_INVALIDARG;
    const DXUTMatchOptions none;
    const DXUTMatchOptions& o = options ? *options : none;
    // A copy, so in and out may be the same object.
    const DXUTDeviceSettings input = in ? *in : DXUTDeviceSettings{};
    const DXUTDeviceSettings ideal = BuildIdeal(enumeration, input, o);

    const AdapterInfo* bestAdapter = nullptr;
    const DeviceInfo* bestDevice = nullptr;
    const DeviceCombo* bestCombo = nullptr;
    // Below the lowest possible score of 0, so the first combo to pass the filters takes the lead.
    // The strict comparison then keeps the earlier one on a tie.
    float bestScore = -1.0f;
    for (const AdapterInfo& adapter : enumeration.adapters) {
        for (const DeviceInfo& device : adapter.devices) {
            for (const DeviceCombo& combo : device.combos) {
                // A window shares the screen with the desktop and cannot change its format, so
                // only combos in the desktop's format apply.
                if (combo.windowed && combo.adapterFormat != adapter.desktop.format) continue;
                if (!MatchesPreserved(adapter, device, combo, input, o)) continue;
                const float s = Score(adapter, device, combo, ideal);
                if (s > bestScore) {
                    bestScore = s;
                    bestAdapter = &adapter;
                    bestDevice = &device;
                    bestCombo = &combo;
                }
            }
        }
    }
    if (!bestCombo) return DXUTERR_NOCOMPATIBLEDEVICES;
    *out = BuildValid(*bestAdapter, *bestDevice, *bestCombo, input, o);
    return S_OK;
}

// Describes one adapter with one hardware device. An unknown desktop size, 0 or less, counts as
// 1024x768. The acceptable callback may veto single combos; null accepts all of them.
DeviceEnumeration BuildPlatformEnumeration(int desktopWidth, int desktopHeight, const plat::Capabilities& caps,
                                           AcceptDeviceFn acceptable) {
    DeviceEnumeration e;
    AdapterInfo adapter;
    adapter.ordinal = 0;
    const uint32_t dw = desktopWidth > 0 ? static_cast<uint32_t>(desktopWidth) : 1024u;
    const uint32_t dh = desktopHeight > 0 ? static_cast<uint32_t>(desktopHeight) : 768u;
    adapter.desktop = {dw, dh, 60, SurfaceFormat::X8R8G8B8};
    // Fixed sizes are listed only if they fit the desktop in both directions. The desktop's own
    // size is left out here and added last, so it appears once. A 1366x768 desktop gets 640x480,
    // 800x600, 1024x768, 1280x720 and itself; 1280x1024 is too tall.
    static const uint32_t kSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}};
    for (const auto& s : kSizes)
        if (s[0] <= dw && s[1] <= dh && !(s[0] == dw && s[1] == dh))
            adapter.modes.push_back({s[0], s[1], 60, SurfaceFormat::X8R8G8B8});
    adapter.modes.push_back(adapter.desktop);

    DeviceInfo device;
    device.deviceType = DeviceType::Hardware;
    device.caps.maxTextureWidth = caps.maxTextureWidth;
    device.caps.maxTextureHeight = caps.maxTextureHeight;
    // Two window states times two back buffers give at most four combos. If all are refused, the
    // device stays without combos and choosing from this list ends in DXUTERR_NOCOMPATIBLEDEVICES.
    for (bool windowed : {true, false}) {
        for (SurfaceFormat bb : {SurfaceFormat::X8R8G8B8, SurfaceFormat::A8R8G8B8}) {
            if (acceptable && !acceptable(device.caps, SurfaceFormat::X8R8G8B8, bb, windowed)) continue;
            DeviceCombo combo;
            combo.adapterOrdinal = 0;
            combo.deviceType = DeviceType::Hardware;
            // Must equal the desktop format set above, or the chooser would drop the windowed
            // combos.
            combo.adapterFormat = SurfaceFormat::X8R8G8B8;
            combo.backBufferFormat = bb;
            combo.windowed = windowed;
            // The order is a preference, as BuildValid keeps the earlier format on equal cost.
            combo.depthStencilFormats = {DepthFormat::D24S8, DepthFormat::D24X8, DepthFormat::D16};
            // Type 0 with quality 0 is the sole entry, so a preserved request for another
            // multisample type matches no combo.
            combo.multisamples = {{0, 0}};
            combo.presentIntervals = {PRESENT_INTERVAL_IMMEDIATE, PRESENT_INTERVAL_DEFAULT, PRESENT_INTERVAL_ONE};
            device.combos.push_back(std::move(combo));
        }
    }
    // Moved only now that the combos are complete; the device is empty or unspecified afterwards.
    adapter.devices.push_back(std::move(device));
    e.adapters.push_back(std::move(adapter));
    return e;
}
