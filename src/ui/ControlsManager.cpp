/*
 * Loads interface layers from an XML file as definitions and shows clones of them as a stack, the
 * last one on top. Loading resolves animation, font and string names to indices, so the sprites
 * load first and Init must have supplied the font and string managers. Closing a layer only sets
 * flags; Update then fades it, deletes it once its alpha is zero, and recomputes the top layer and
 * the blocking state. Typed characters and keys go only to the input boxes of the top layer, and
 * Render draws the stack from bottom to top through the manager's own camera.
 */
#include "ui/ControlsManager.h"

#include "core/EventManager.h"
#include "core/FileHelpers.h"
#include "core/Logger.h"
#include "core/TextConvert.h"
#include "media/SoundIndices.h"
#include "media/SpriteDraw.h"
#include "media/StringsManager.h"
#include "media/TexturedFontsManager.h"
#include "ui/Control.h"
#include "ui/FrameState.h"
#include "ui/InterfaceIds.h"
#include "ui/Layer.h"
#include "platform/Math2D.h"
#include "platform/RenderDevice.h"
#include "platform/SpriteBatch.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

CControlsManager g_ControlsManager;

namespace {

inline constexpr size_t kXmlTextChars = 259;

// Converts UTF-8 to wide text and cuts it after kXmlTextChars characters; the cut comes after the
// conversion, so it never splits a multi-byte sequence.
std::wstring AttrText(const char* utf8) { return pugi::as_wide(utf8).substr(0, kXmlTextChars); }

// dst must hold INTERFACES_PATH_CHARS characters; a longer path is cut and still terminated.
// Because src is a separate string, LoadInterfacesXML can be given m_szPath itself and the copy
// doesn't overlap.
void CopyPath(wchar_t* dst, const std::wstring& src) {
    const size_t n = std::min(src.size(), static_cast<size_t>(INTERFACES_PATH_CHARS - 1));
    std::wmemcpy(dst, src.data(), n);
    dst[n] = L'\0';
}

} // namespace

CControlsManager::CControlsManager() = default;

CControlsManager::~CControlsManager() { Unload(); }

// The managers are borrowed: Unload only forgets these pointers and never deletes them. They are
// also placed in CControl's static members, so all controls share one set.
void CControlsManager::Init(CStringsManager* strings, CTexturedFontsManager* fonts) {
    m_pStrings = strings;
    m_pFonts = fonts;
    CControl::s_pFonts = fonts;
    CControl::s_pStrings = strings;
    CControl::s_pUISprites = &m_UISprites;
}

// Does nothing until a load has succeeded, so managers set by Init survive the first load. It
// deletes the shown layers as well as the definitions, so pointers obtained from FindLayer,
// GetLayer or GetDefinition are dead afterwards.
void CControlsManager::Unload() {
    if (!m_bLoaded) return;
    for (CLayer* l : m_Definitions) delete l;
    m_Definitions.RemoveAll();
    for (CLayer* l : m_Layers) delete l;
    m_Layers.RemoveAll();
    m_UISprites.Destroy();
    m_pStrings = nullptr;
    m_pFonts = nullptr;
    CControl::s_pFonts = nullptr;
    CControl::s_pStrings = nullptr;
    m_pTopLayer = nullptr;
    m_bBlocking = false;
    m_bLoaded = false;
}

HRESULT CControlsManager::LoadInterfacesXML(const wchar_t* path) {
    // This check comes before Unload, so a null path or a failed check leaves the current
    // interfaces as they were. Past this point they are gone even if the new file fails to load.
    if (!path || FAILED(CheckFileHash(path))) {
        LogError(-3, __FILE__, __LINE__,
                 L"Controls file was changed or signature file wasn't found! The application will now exit!\n%s",
                 path ? path : L"");
        return E_FAIL;
    }
    // Unload forgets the managers; the load still needs them for the names.
    CStringsManager* strings = m_pStrings;
    CTexturedFontsManager* fonts = m_pFonts;
    Unload();
    Init(strings, fonts);
    CopyPath(m_szPath, path);
    const HRESULT hr = LoadLayers(m_szPath);
    // LoadLayers can fail with some definitions already added. They must be freed here, because
    // m_bLoaded is still false and Unload would return without touching them.
    if (FAILED(hr)) {
        for (CLayer* l : m_Definitions) delete l;
        m_Definitions.RemoveAll();
        m_UISprites.Destroy();
        return hr;
    }
    m_bLoaded = true;
    return S_OK;
}

// Adds one definition for each child element of the root, in file order, which is the order
// GetDefinition indexes. On failure it leaves the layers added so far in m_Definitions for the
// caller to free.
HRESULT CControlsManager::LoadLayers(const wchar_t* path) {
    pugi::xml_document doc;
    if (!doc.load_file(WideToPath(path).c_str())) {
        LogError(-2, __FILE__, __LINE__, L"Unable to load Interfaces XML:%s\n", path);
        return E_FAIL;
    }
    pugi::xml_node root = doc.child("Interfaces");
    // A missing Version attribute reads as 0 and is rejected like a wrong one; "1" and "1.0" both
    // pass.
    if (!root || root.attribute("Version").as_float() != 1.0f) {
        LogError(-2, __FILE__, __LINE__, L"Interfaces XML wrong version:%s\n", path);
        return E_FAIL;
    }
    pugi::xml_attribute sheet = root.attribute("SpriteCollection");
    if (!sheet) {
        LogError(-2, __FILE__, __LINE__, L"Interfaces XML didn't specify SpriteCollection!\n");
        return E_FAIL;
    }
    std::wstring spritePath(path);
    const size_t slash = spritePath.find_last_of(L"/\\");
    // The sprite file is named relative to the folder of the XML file: "data/ui/main.xml" with
    // SpriteCollection "sheet.xml" gives "data/ui/sheet.xml". A path without a slash leaves just
    // the sheet's name.
    spritePath = (slash == std::wstring::npos ? std::wstring() : spritePath.substr(0, slash + 1)) +
                 pugi::as_wide(sheet.value());
    spritePath = spritePath.substr(0, INTERFACES_PATH_CHARS - 1);
    // The sprites have to be loaded before the layers are read, since the animID attributes below
    // are looked up in them.
    HRESULT hr = m_UISprites.loadSpriteXML(spritePath.c_str());
    if (FAILED(hr)) {
        LogError(-3, __FILE__, __LINE__, L"FAILED(hr) HRESULT=%x", static_cast<uint32_t>(hr));
        return hr;
    }

    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        CLayer* layer = new CLayer();
        // getsInput and isAnimated are assigned only when the attribute is present, so that
        // otherwise the value set by CLayer's constructor stays. The two flags between them fall
        // back to false.
        if (pugi::xml_attribute a = node.attribute("getsInput")) layer->getsInput = a.as_bool();
        layer->isBlocking = node.attribute("isBlocking").as_bool(false);
        layer->isDarkening = node.attribute("isDarkening").as_bool(false);
        if (pugi::xml_attribute a = node.attribute("isAnimated")) layer->isAnimated = a.as_bool();
        layer->X = node.attribute("X").as_int(0);
        layer->Y = node.attribute("Y").as_int(0);
        if (pugi::xml_attribute id = node.attribute("ID")) {
            layer->ID.Set(AttrText(id.value()).c_str());
            const std::wstring text = AttrText(id.value());
            // ShowLayer and FindLayer compare this hash with GetStringHashA of a narrow ID, so the
            // wide and narrow hash functions must agree for the IDs in use.
            layer->IDHash = GetStringHashW(text.c_str(), static_cast<int>(text.size()));
        } else {
            LogError(-2, __FILE__, __LINE__, L"Layer ID empty in file: %s", path);
            layer->IDHash = 0;
        }

        for (pugi::xml_node cn = node.first_child(); cn; cn = cn.next_sibling()) {
            if (cn.type() != pugi::node_element) continue;
            CControl* control = new CControl();
            const int kind = GetControlTypeIndex(AttrText(cn.attribute("Type").value()).c_str());
            // An unknown or missing Type doesn't stop the load; the control is kept as
            // CONTROLTYPE_NONE.
            control->kind = kind < 0 ? CONTROLTYPE_NONE : static_cast<uint8_t>(kind);
            // Runs after kind is set and before the attributes are applied, so the values from the
            // file are the last ones written.
            control->InitProperties();
            for (pugi::xml_attribute a : cn.attributes()) {
                const std::wstring name = AttrText(a.name());
                std::wstring value = AttrText(a.value());
                // These three attributes hold names in the file but are stored as indices in
                // decimal text: a font found at index 3 becomes "3". Without a font or string
                // manager the stored value is "-1". The match is case-sensitive, and other
                // attributes pass through unchanged.
                if (std::strcmp(a.name(), "animID") == 0) {
                    value = WFormat(L"%d", m_UISprites.GetAnimIdx(value.c_str()));
                } else if (std::strcmp(a.name(), "FontID") == 0) {
                    value = WFormat(L"%d", m_pFonts ? m_pFonts->GetFontIdxW(value.c_str()) : -1);
                } else if (std::strcmp(a.name(), "stringID") == 0) {
                    value = WFormat(L"%d", m_pStrings ? m_pStrings->getStrIdx(value.c_str()) : -1);
                }
                control->SetProperty(EventParam(name.c_str(), value.c_str()));
            }
            control->layer = layer;
            // The layer holds the control only once Add succeeds, so on failure the control is
            // deleted separately. The layer isn't in m_Definitions yet either and must be deleted
            // here too.
            if (FAILED(layer->controls.Add(control))) {
                delete control;
                delete layer;
                return E_OUTOFMEMORY;
            }
        }
        if (FAILED(m_Definitions.Add(layer))) {
            delete layer;
            return E_OUTOFMEMORY;
        }
    }
    return S_OK;
}

CLayer* CControlsManager::GetDefinition(int index) const {
    return index >= 0 && index < m_Definitions.GetSize() ? m_Definitions[index] : nullptr;
}

void CControlsManager::SetScreenCenter(float x, float y) {
    m_fScreenCenterX = x;
    m_fScreenCenterY = y;
}

// Moves the camera, gives each layer its pointer position, steps the fades, updates the top
// layer's controls, and then removes faded layers. Removal comes last so that no layer is deleted
// while the loops above still use it.
void CControlsManager::Update(float dt) {
    m_Camera.Update(dt, false, 0.0f, 0.0f, 0.0f);
    m_bBlocking = false;
    if (m_Layers.GetSize() == 0) {
        m_pTopLayer = nullptr;
        return;
    }
    plat::Vector2 world;
    m_Camera.ScreenToWorld(&world, static_cast<float>(g_iMouseX), static_cast<float>(g_iMouseY));
    // A camera that is not set up yet maps to infinities; such a pointer is
    // held far off screen instead of overflowing the integer conversion.
    auto toUnits = [](float v) -> int32_t {
        // The same distance as the clamp's upper bound below; it also catches NaN, which clamp
        // would let through.
        if (!std::isfinite(v)) return 1000000;
        return static_cast<int32_t>(std::trunc(std::clamp(v, -1.0e6f, 1.0e6f)));
    };
    for (CLayer* layer : m_Layers) {
        // The pointer relative to the layer's origin: world x 500 with the screen centre at 400
        // and layer X 30 gives 70. World position and centre are each truncated before the
        // subtraction.
        layer->mouseX = toUnits(world.x) - (toUnits(m_fScreenCenterX) + layer->X);
        layer->mouseY = toUnits(world.y) - (toUnits(m_fScreenCenterY) + layer->Y);
        // Alpha moves by LAYER_FADE_SPEED * dt and stops exactly at 0 or 1. LAYER_CLOSE_NOW skips
        // the fade, so such a layer is removed in this same update.
        if (layer->flags & LAYER_CLOSING) {
            if (layer->alpha > 0.0f) layer->alpha = std::max(0.0f, layer->alpha - LAYER_FADE_SPEED * dt);
            if (layer->flags & LAYER_CLOSE_NOW) layer->alpha = 0.0f;
        } else if (layer->alpha < 1.0f) {
            layer->alpha = std::min(1.0f, layer->alpha + LAYER_FADE_SPEED * dt);
        }
    }
    m_pTopLayer = m_Layers[m_Layers.GetSize() - 1];
    // Only the top layer's controls are updated. While it is closing none are, as the layer
    // beneath doesn't take over until the top one has been removed.
    if (!m_pTopLayer->IsClosing())
        for (int i = 0; i < m_pTopLayer->controls.GetSize(); ++i) m_pTopLayer->controls[i]->Update(dt);
    // Goes backwards so that removing entry i doesn't shift the entries still to be visited.
    for (int i = m_Layers.GetSize() - 1; i >= 0; --i) {
        CLayer* layer = m_Layers[i];
        if (layer->IsClosing() && layer->alpha <= 0.0f) {
            delete layer;
            m_Layers.Remove(i);
        }
    }
    // The former top layer may just have been deleted, so the pointer is taken afresh from the
    // list.
    m_pTopLayer = m_Layers.GetSize() ? m_Layers[m_Layers.GetSize() - 1] : nullptr;
    // A layer removed in this update no longer holds the game still.
    m_bBlocking = false;
    // A blocking layer that is closing still counts here until its fade has ended and it has been
    // removed.
    for (const CLayer* layer : m_Layers)
        if (layer->isBlocking) m_bBlocking = true;
}

// Appends the character to each input box of the top layer; there is no focus among them. Only
// letters and digits that the strings manager has a glyph for are accepted.
void CControlsManager::OnChar(wchar_t c) {
    if (!m_pTopLayer || !m_pTopLayer->getsInput) return;
    for (CControl* control : m_pTopLayer->controls) {
        if (!control->Is(ControlType::Inputbox)) continue;
        if (!std::iswalnum(static_cast<wint_t>(c)) || !m_pStrings) continue;
        const int idx = m_pStrings->GetCharIdx(c);
        if (idx < 0 || idx == GLYPH_NEWLINE || idx == GLYPH_SPACE) continue;
        std::wstring text = control->GetTextProp(L"inputText");
        // textLen is meant to equal the text's length; it is bounded by the
        // text so a mismatched file never reads past it.
        const int n = std::clamp(control->GetIntProp(L"textLen", 0), 0, static_cast<int>(text.size()));
        const int m = std::min(control->GetIntProp(L"maxLen", 0), CONTROL_TEXT_MAX_CHARS);
        // With a maxLen of 0 the box accepts nothing.
        if (n >= m) continue;
        // Characters beyond textLen are dropped before the new one is added: "abc" with textLen 2
        // and a typed "d" becomes "abd" with textLen 3.
        text = text.substr(0, static_cast<size_t>(n)) + c;
        control->SetText(L"inputText", text.c_str());
        control->SetIntText(L"textLen", n + 1);
        PlayControlSound(SND_CLICK);
    }
}

// Handles Backspace (8) and Enter (13) for each input box of the top layer. Enter leaves the text
// alone and posts a click event carrying the hash of CTRL_ID_NEW_USER, as if that control had been
// clicked.
void CControlsManager::OnKeyDown(int key) {
    if (!m_pTopLayer || !m_pTopLayer->getsInput) return;
    for (CControl* control : m_pTopLayer->controls) {
        if (!control->Is(ControlType::Inputbox)) continue;
        std::wstring text = control->GetTextProp(L"inputText");
        int n = std::clamp(control->GetIntProp(L"textLen", 0), 0, static_cast<int>(text.size()));
        if (key == 8 && n > 0) {
            --n;
            text = text.substr(0, static_cast<size_t>(n));
            PlayControlSound(SND_CLICK);
        } else if (key == 13) {
            CGameEvent* e = new CGameEvent(EVTTYPE_CONTROLS, CONTROLS_CLICK, 0.0);
            e->AddParam(L"ctrlID", static_cast<int>(GetStringHashA(CTRL_ID_NEW_USER,
                                                                   static_cast<int>(std::strlen(CTRL_ID_NEW_USER)))));
            g_EventManager.Post(e);
        }
        // Written back for any key, which also stores textLen as clamped to the real length of the
        // text.
        control->SetIntText(L"textLen", n);
        control->SetText(L"inputText", text.c_str());
    }
}

// Shared by device creation and reset. Without backBuffer the camera keeps its old setup and an
// error is logged, but the sprites are still told about the device; the returned result is theirs
// alone.
HRESULT CControlsManager::SetUpDevice(plat::RenderDevice* device, const plat::DeviceParams* backBuffer, bool reset) {
    m_pDevice = device;
    CControl::s_pDevice = device;
    if (backBuffer) {
        m_Camera.SetBounds(g_rcLayout, true, CAMLIMIT_HEIGHT, 768.0f, 768.0f);
        m_Camera.StopMove();
        m_Camera.Setup(g_rcLayout, backBuffer->backBufferHeight, g_vScreenCenter.x, g_vScreenCenter.y, 1.0f);
    } else {
        LogError(-2, __FILE__, __LINE__,
                 reset ? L"CControlsManager::OnResetDevice - couldn't set camera!"
                       : L"CControlsManager::OnCreateDevice - couldn't set camera!");
    }
    const HRESULT hr = reset ? m_UISprites.OnResetDevice(device, backBuffer) : m_UISprites.OnCreateDevice(device, backBuffer);
    if (FAILED(hr)) LogError(-3, __FILE__, __LINE__, L"FAILED(hr) HRESULT=%x", static_cast<uint32_t>(hr));
    return hr;
}

HRESULT CControlsManager::OnCreateDevice(plat::RenderDevice* device, const plat::DeviceParams* backBuffer) {
    return SetUpDevice(device, backBuffer, false);
}

HRESULT CControlsManager::OnResetDevice(plat::RenderDevice* device, const plat::DeviceParams* backBuffer) {
    return SetUpDevice(device, backBuffer, true);
}

HRESULT CControlsManager::LetGoOfDevice(bool destroy) {
    // With the pointer cleared, Render returns at once until SetUpDevice supplies a device again.
    m_pDevice = nullptr;
    CControl::s_pDevice = nullptr;
    const HRESULT hr = destroy ? m_UISprites.OnDestroyDevice() : m_UISprites.OnLostDevice();
    if (FAILED(hr)) LogError(-3, __FILE__, __LINE__, L"FAILED(hr) HRESULT=%x", static_cast<uint32_t>(hr));
    return hr;
}

HRESULT CControlsManager::OnLostDevice() { return LetGoOfDevice(false); }

HRESULT CControlsManager::OnDestroyDevice() { return LetGoOfDevice(true); }

// Puts a clone of the first definition with this ID on top of the stack and returns its index, or
// -1 on failure. The index holds only until Update removes a layer at or below it. An initialAlpha
// of 0 fades the layer in, while 1 shows it fully at once; dx and dy shift it from its defined
// position.
int CControlsManager::ShowLayer(const char* id, float initialAlpha, int dx, int dy) {
    const uint32_t h = GetStringHashA(id, id ? static_cast<int>(std::strlen(id)) : 0);
    CLayer* def = nullptr;
    for (CLayer* l : m_Definitions)
        if (l->IDHash == h) {
            def = l;
            break;
        }
    if (!def) {
        LogError(-2, __FILE__, __LINE__, L"Layer definition not found! %s", Utf8ToWide(id ? id : ""));
        return -1;
    }
    CLayer* copy = def->Clone();
    if (!copy) return -1;
    copy->alpha = initialAlpha;
    copy->X += dx;
    copy->Y += dy;
    copy->flags = 0;
    copy->owner = this;
    if (FAILED(m_Layers.Add(copy))) {
        delete copy;
        return -1;
    }
    // Set here without waiting for Update, so characters and keys arriving before the next update
    // already go to the new layer.
    m_pTopLayer = copy;
    return m_Layers.GetSize() - 1;
}

// Also returns -1 when the layer is already shown, so -1 alone doesn't mean failure. A closing
// layer counts as shown until Update removes it.
int CControlsManager::ShowLayerOnce(const char* id, float initialAlpha, int dx, int dy) {
    if (FindLayer(id)) return -1;
    return ShowLayer(id, initialAlpha, dx, dy);
}

CLayer* CControlsManager::FindLayer(const char* id) const {
    const uint32_t h = GetStringHashA(id, id ? static_cast<int>(std::strlen(id)) : 0);
    for (CLayer* l : m_Layers)
        if (l->IDHash == h) return l;
    return nullptr;
}

CLayer* CControlsManager::GetLayer(int index) const {
    return index >= 0 && index < m_Layers.GetSize() ? m_Layers[index] : nullptr;
}

// Only marks the layer; it stays in m_Layers, and pointers to it stay valid, until Update removes
// it. Flags are only ever added, so a later call with now false doesn't undo an immediate close.
void CControlsManager::CloseTopLayer(bool now) {
    if (m_Layers.GetSize() == 0) return;
    CLayer* top = m_Layers[m_Layers.GetSize() - 1];
    top->flags |= LAYER_CLOSING | (now ? LAYER_CLOSE_NOW : 0);
}

// Marks each shown layer with this hash, since ShowLayer can put the same layer up more than once.
void CControlsManager::CloseLayer(uint32_t idHash, bool now) {
    for (CLayer* l : m_Layers)
        if (l->IDHash == idHash) l->flags |= LAYER_CLOSING | (now ? LAYER_CLOSE_NOW : 0);
}

void CControlsManager::CloseAllLayers(bool now) {
    for (CLayer* l : m_Layers) l->flags |= LAYER_CLOSING | (now ? LAYER_CLOSE_NOW : 0);
}

void ShowMessageBox(int titleString, int textString) {
    CLayer* box = g_ControlsManager.FindLayer(LAYER_ID_MESSAGEBOX_OK);
    // A box already on screen is reused and gets the new strings, so boxes don't pile up. If
    // ShowLayer fails, its -1 makes GetLayer return null, which the next line handles.
    if (!box) box = g_ControlsManager.GetLayer(g_ControlsManager.ShowLayer(LAYER_ID_MESSAGEBOX_OK, 0.0f, 0, 0));
    if (!box) return;
    if (CControl* w = box->FindControl(CTRL_ID_MESSAGEBOX_WINDOW))
        w->SetProperty(EventParam(L"stringID", WFormat(L"%d", titleString).c_str()));
    if (CControl* t = box->FindControl(CTRL_ID_MESSAGEBOX_TEXT))
        t->SetProperty(EventParam(L"stringID", WFormat(L"%d", textString).c_str()));
}

void CControlsManager::Render() {
    if (!m_pDevice || !g_pSprite) return;
    // The batch is flushed before each change of the device's world transform, so that sprites
    // already queued aren't drawn with the next layer's position.
    g_pSprite->Flush();
    SetViewCamera(m_pDevice, &m_Camera);
    const FloatRect visible = m_Camera.GetVisibleRect();
    const float cx = visible.x + visible.w * 0.5f, cy = visible.y + visible.h * 0.5f;
    const plat::Matrix identity = plat::MatrixIdentity();
    for (CLayer* layer : m_Layers) {
        g_pSprite->Flush();
        const float alpha = std::clamp(layer->alpha, 0.0f, 1.0f);
        if (layer->isDarkening) {
            m_pDevice->SetTransform(plat::TransformKind::World, identity);
            // The darkening sprite is enlarged ten times and placed at the centre of the visible
            // area, with an identity world transform so the layer's own position doesn't shift it.
            // Its opacity follows the layer: alpha 0.5 gives 127, hence the colour 0x7FFFFFFF.
            g_pSprite->SetTransform(plat::MatrixScaling(10.0f, 10.0f, 1.0f) * plat::MatrixTranslation(cx, cy, 0.0f));
            m_UISprites.DrawFrame(0.0f, 0.0f, UI_ANIM_DARKENING, 0,
                                  (static_cast<uint32_t>(std::trunc(255.0f * alpha)) & 0xFF) << 24 | 0xFFFFFFu);
            g_pSprite->SetTransform(identity);
        }
        // An animated layer grows from 0.9 of its size to full size as alpha rises, and shrinks
        // back the same way while closing.
        const float k = layer->isAnimated ? 0.9f + 0.1f * SmoothStep(alpha) : 1.0f;
        g_pSprite->Flush();
        // Scaling comes before the translation, so the layer grows around its own origin instead
        // of sliding across the screen. The position is truncated to whole units.
        m_pDevice->SetTransform(
            plat::TransformKind::World,
            plat::MatrixScaling(k, k, 1.0f) *
                plat::MatrixTranslation(std::trunc(static_cast<float>(layer->X) + m_fScreenCenterX),
                                        std::trunc(static_cast<float>(layer->Y) + m_fScreenCenterY), 0.0f));
        for (CControl* c : layer->controls) c->Render();
    }
    g_pSprite->Flush();
    // Resets the world transform so that later drawing doesn't inherit the last layer's scale and
    // position.
    m_pDevice->SetTransform(plat::TransformKind::World, identity);
}
