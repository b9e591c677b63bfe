#pragma once
// The interface layers of every menu, dialog and level window: loads their
// definitions from Data/interfaces/interfaces.xml (after its signature
// check), keeps the stack of shown layers, fades them, maps the pointer into
// layer space, lets the top layer's controls react, and draws the stack over
// the current screen.

#include "core/GrowableArray.h"
#include "core/HResult.h"
#include "media/CameraTransform.h"
#include "media/SpriteCollection.h"

#include <cstdint>

class CLayer;
class CStringsManager;
class CTexturedFontsManager;

namespace plat {
class RenderDevice;
struct DeviceParams;
} // namespace plat

inline constexpr float LAYER_FADE_SPEED = 6.0f;  // alpha per second
inline constexpr int INTERFACES_PATH_CHARS = 260;

class CControlsManager {
public:
    CControlsManager();
    ~CControlsManager();
    CControlsManager(const CControlsManager&) = delete;
    CControlsManager& operator=(const CControlsManager&) = delete;

    void Init(CStringsManager* strings, CTexturedFontsManager* fonts);
    HRESULT LoadInterfacesXML(const wchar_t* path);
    void Unload();

    void SetScreenCenter(float x, float y);
    void Update(float dt);
    void Render();
    void OnChar(wchar_t c);
    void OnKeyDown(int key);

    HRESULT OnCreateDevice(plat::RenderDevice* device, const plat::DeviceParams* backBuffer);
    HRESULT OnResetDevice(plat::RenderDevice* device, const plat::DeviceParams* backBuffer);
    HRESULT OnLostDevice();
    HRESULT OnDestroyDevice();

    // Index of the new top layer, or -1.
    int ShowLayer(const char* id, float initialAlpha, int dx, int dy);
    // -1 when a shown layer already has that ID.
    int ShowLayerOnce(const char* id, float initialAlpha, int dx, int dy);
    CLayer* FindLayer(const char* id) const;
    CLayer* GetLayer(int index) const;
    CLayer* GetTopLayer() const { return m_pTopLayer; }
    bool IsBlocking() const { return m_bBlocking; }
    SpriteCollection* GetUISprites() { return &m_UISprites; }
    void CloseTopLayer(bool now);
    void CloseLayer(uint32_t idHash, bool now);
    void CloseAllLayers(bool now);

    bool IsLoaded() const { return m_bLoaded; }
    int GetLayerCount() const { return m_Layers.GetSize(); }
    int GetDefinitionCount() const { return m_Definitions.GetSize(); }
    CLayer* GetDefinition(int index) const;
    const CCameraTransform& GetCamera() const { return m_Camera; }

private:
    HRESULT LoadLayers(const wchar_t* path);
    HRESULT SetUpDevice(plat::RenderDevice* device, const plat::DeviceParams* backBuffer, bool reset);
    // The device is lost (destroy false) or gone: the controls and the
    // sheet let go of it.
    HRESULT LetGoOfDevice(bool destroy);

    CStringsManager* m_pStrings = nullptr;
    CTexturedFontsManager* m_pFonts = nullptr;
    bool m_bLoaded = false;
    CCameraTransform m_Camera;
    float m_fScreenCenterX = 0.0f, m_fScreenCenterY = 0.0f;
    wchar_t m_szPath[INTERFACES_PATH_CHARS] = {};
    GrowableArray<CLayer*> m_Definitions;
    GrowableArray<CLayer*> m_Layers;
    plat::RenderDevice* m_pDevice = nullptr;
    SpriteCollection m_UISprites;
    bool m_bBlocking = false;
    CLayer* m_pTopLayer = nullptr;
};

extern CControlsManager g_ControlsManager;

// Shows the message box layer once and sets its title and text (string indices).
void ShowMessageBox(int titleString, int textString);
