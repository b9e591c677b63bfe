/*
 * Holds the vocabulary for picking a graphics device: formats, flags, the settings record, the
 * tree of what the machine offers and the chooser that matches a wish against it. The tree runs
 * from adapter to device to combination, each level owning the next in a vector. A caller fills a
 * DXUTDeviceSettings with its wish and a DXUTMatchOptions with how strictly each setting counts,
 * and gets a complete settings record back. That record then drives the creation or reset of the
 * device.
 */
#pragma once
// Device settings, the enumeration of what the platform offers (adapters,
// device types, formats, display modes) and the choice of valid settings
// from a wish with per-setting matching options.

#include "core/HResult.h"
#include "platform/Capabilities.h"

#include <cstdint>
#include <vector>

// Framework result codes.
inline constexpr HRESULT DXUTERR_NODIRECT3D = static_cast<HRESULT>(0x80040901u);
inline constexpr HRESULT DXUTERR_NOCOMPATIBLEDEVICES = static_cast<HRESULT>(0x80040902u);
// DXUTBeginDevice and DXUTRestoreDevice pass this code through when a game callback returns it.
// Other callback failures are replaced by one of the two DEVICEOBJECTS codes.
inline constexpr HRESULT DXUTERR_MEDIANOTFOUND = static_cast<HRESULT>(0x80040903u);
inline constexpr HRESULT DXUTERR_NONZEROREFCOUNT = static_cast<HRESULT>(0x80040904u);
inline constexpr HRESULT DXUTERR_CREATINGDEVICE = static_cast<HRESULT>(0x80040905u);
inline constexpr HRESULT DXUTERR_RESETTINGDEVICE = static_cast<HRESULT>(0x80040906u);
inline constexpr HRESULT DXUTERR_CREATINGDEVICEOBJECTS = static_cast<HRESULT>(0x80040907u);
inline constexpr HRESULT DXUTERR_RESETTINGDEVICEOBJECTS = static_cast<HRESULT>(0x80040908u);
inline constexpr HRESULT DXUTERR_INCORRECTVERSION = static_cast<HRESULT>(0x80040909u);
// DXUTSwitchDevice only reports this code and then goes on creating the device, although its high
// bit marks it as a failure.
inline constexpr HRESULT DXUTERR_SWITCHEDTOREF = static_cast<HRESULT>(0x80041001u);
// Treated as a state to wait out: DXUTSwitchDevice answers it with S_OK and sets deviceLost, and
// DXUTRunFrame tries the reset again later.
inline constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);

// The values simply count up from 0 and are not Direct3D's own D3DFORMAT numbers, so they cannot
// be exchanged with them by a cast.
enum class SurfaceFormat : int32_t {
    Unknown = 0,
    X8R8G8B8,
    A8R8G8B8,
    A2R10G10B10,
    R5G6B5,
    X1R5G5B5,
    A1R5G5B5,
};
int ColorChannelBits(SurfaceFormat format);

enum class DepthFormat : int32_t { Unknown = 0, D16, D24X8, D24S8, D32 };
int DepthBits(DepthFormat format);
int StencilBits(DepthFormat format);

enum class DeviceType : int32_t { Hardware = 1, Reference = 2 };

// Behaviour flags.
inline constexpr uint32_t CREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
inline constexpr uint32_t CREATE_HARDWARE_VERTEXPROCESSING = 0x40;
inline constexpr uint32_t CREATE_MIXED_VERTEXPROCESSING = 0x80;
// A modifier and not a processing mode of its own, so it is combined with hardware processing:
// 0x10 | 0x40 gives 0x50.
inline constexpr uint32_t CREATE_PUREDEVICE = 0x10;
inline constexpr uint32_t CREATE_MULTITHREADED = 0x04;
// Cuts the processing mode out of a set of behaviour flags and drops the pure and multithreaded
// bits. The mask is 0xE0, so 0x50 & 0xE0 leaves 0x40, hardware processing.
inline constexpr uint32_t VERTEXPROCESSING_MASK =
    CREATE_SOFTWARE_VERTEXPROCESSING | CREATE_HARDWARE_VERTEXPROCESSING | CREATE_MIXED_VERTEXPROCESSING;

// Presentation intervals and flags.
inline constexpr uint32_t PRESENT_INTERVAL_DEFAULT = 0;
inline constexpr uint32_t PRESENT_INTERVAL_ONE = 1;
// The one interval that turns vsync off in ToDeviceParams; PRESENT_INTERVAL_DEFAULT leaves it on.
inline constexpr uint32_t PRESENT_INTERVAL_IMMEDIATE = 0x80000000u;
inline constexpr uint32_t PRESENTFLAG_DISCARD_DEPTHSTENCIL = 0x2;

enum class SwapEffect : int32_t { Discard = 1, Flip = 2, Copy = 3 };

struct PresentParameters {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    SurfaceFormat backBufferFormat = SurfaceFormat::Unknown;
    uint32_t backBufferCount = 0;
    uint32_t multiSampleType = 0;
    uint32_t multiSampleQuality = 0;
    SwapEffect swapEffect = SwapEffect::Discard;
    bool windowed = false;
    bool enableAutoDepthStencil = false;
    DepthFormat autoDepthStencilFormat = DepthFormat::Unknown;
    uint32_t flags = 0;
    uint32_t fullScreenRefreshRate = 0;
    uint32_t presentationInterval = PRESENT_INTERVAL_DEFAULT;
};

// A change of AdapterOrdinal, deviceType or BehaviorFlags makes DXUTSwitchDevice build a new
// device. A change confined to pp or AdapterFormat is first tried as a reset of the existing one.
struct DXUTDeviceSettings {
    uint32_t AdapterOrdinal = 0;
    DeviceType deviceType = DeviceType::Hardware;
    SurfaceFormat AdapterFormat = SurfaceFormat::Unknown;
    uint32_t BehaviorFlags = 0;
    PresentParameters pp;
};

// What a device of one adapter and type can do.
struct DeviceCaps {
    bool hardwareTransformAndLight = true;
    bool pureDevice = true;
    int vertexShaderVersion = 0x200;
    bool tweening = true;
    // RefreshDeviceDescription overwrites both limits with the renderer's own. Left at 0 they fall
    // below the 1024 minimum that DXUTRunMessageLoop checks.
    int maxTextureWidth = 0;
    int maxTextureHeight = 0;
};

struct DisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    SurfaceFormat format = SurfaceFormat::Unknown;
};

struct MultisampleOption {
    uint32_t type = 0;
    uint32_t maxQuality = 0;
};

// The scalar fields fix one combination, and the vectors list the choices still open within it.
struct DeviceCombo {
    uint32_t adapterOrdinal = 0;
    DeviceType deviceType = DeviceType::Hardware;
    SurfaceFormat adapterFormat = SurfaceFormat::Unknown;
    SurfaceFormat backBufferFormat = SurfaceFormat::Unknown;
    bool windowed = false;
    std::vector<DepthFormat> depthStencilFormats;
    std::vector<MultisampleOption> multisamples;
    std::vector<uint32_t> presentIntervals;
};

struct DeviceInfo {
    DeviceType deviceType = DeviceType::Hardware;
    DeviceCaps caps;
    std::vector<DeviceCombo> combos;
};

struct AdapterInfo {
    uint32_t ordinal = 0;
    DisplayMode desktop;                 // the adapter's current display mode
    std::vector<DisplayMode> modes;
    std::vector<DeviceInfo> devices;
};

struct DeviceEnumeration {
    std::vector<AdapterInfo> adapters;
    const AdapterInfo* FindAdapter(uint32_t ordinal) const;
    // Callers must allow for null: RefreshDeviceDescription then keeps the caps it has, and
    // DXUTOpenDevice hands default caps to the modify callback.
    const DeviceInfo* FindDevice(uint32_t ordinal, DeviceType type) const;
};

// Matching option of each setting.
enum MatchType : int32_t { DXUTMT_IGNORE_INPUT = 0, DXUTMT_PRESERVE_INPUT = 1, DXUTMT_CLOSEST_TO_INPUT = 2 };

// Everything starts as ignored, so a caller names only the settings it cares about.
// DXUTOpenDevice, for one, preserves the adapter and the windowed flag and asks for the closest
// resolution and interval.
struct DXUTMatchOptions {
    MatchType eAdapterOrdinal = DXUTMT_IGNORE_INPUT;
    MatchType eDeviceType = DXUTMT_IGNORE_INPUT;
    MatchType eWindowed = DXUTMT_IGNORE_INPUT;
    MatchType eAdapterFormat = DXUTMT_IGNORE_INPUT;
    MatchType eVertexProcessing = DXUTMT_IGNORE_INPUT;
    MatchType eResolution = DXUTMT_IGNORE_INPUT;
    MatchType eBackBufferFormat = DXUTMT_IGNORE_INPUT;
    MatchType eBackBufferCount = DXUTMT_IGNORE_INPUT;
    MatchType eMultiSample = DXUTMT_IGNORE_INPUT;
    MatchType eSwapEffect = DXUTMT_IGNORE_INPUT;
    MatchType eDepthFormat = DXUTMT_IGNORE_INPUT;
    MatchType eStencilFormat = DXUTMT_IGNORE_INPUT;
    MatchType ePresentFlags = DXUTMT_IGNORE_INPUT;
    MatchType eRefreshRate = DXUTMT_IGNORE_INPUT;
    MatchType ePresentInterval = DXUTMT_IGNORE_INPUT;
};

// The choice over a given enumeration: 0, E_INVALIDARG without out, or
// DXUTERR_NOCOMPATIBLEDEVICES (out untouched) when no combination fits.
// The game's default resolution is 1024 by 768 in both modes.
HRESULT DXUTChooseDeviceSettingsFrom(const DeviceEnumeration& enumeration, DXUTDeviceSettings* out,
                                     const DXUTDeviceSettings* in, const DXUTMatchOptions* options);

// The enumeration the platform reports: one adapter showing the desktop,
// one hardware device drawn by the renderer, 8-bit formats, the desktop
// mode and the common smaller sizes. acceptable filters the combinations.
using AcceptDeviceFn = bool (*)(const DeviceCaps& caps, SurfaceFormat adapterFormat, SurfaceFormat backBufferFormat,
                                bool windowed);
DeviceEnumeration BuildPlatformEnumeration(int desktopWidth, int desktopHeight, const plat::Capabilities& caps,
                                           AcceptDeviceFn acceptable);
