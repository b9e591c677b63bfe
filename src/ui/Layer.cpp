/*
 * Manages a layer's controls: it owns them, copies them and changes them by ID. Clone turns a
 * loaded definition into a fresh layer by rebuilding each control from its properties.
 * SetControlValue finds its target through FindControl, which compares ID hashes, and then turns a
 * numeric command into a property write or a flag on the control.
 */
#include "ui/Layer.h"

#include "core/ControlNames.h"
#include "core/Logger.h"
#include "core/TextConvert.h"
#include "ui/ClampF.h"
#include "ui/Control.h"

#include <cstring>

// The layer owns its controls, which is why it cannot be copied: two layers with the same pointers
// would delete them twice.
CLayer::~CLayer() {
    for (CControl* c : controls) delete c;
    controls.RemoveAll();
}

// The caller owns the result, or gets null when a control could not be added.
CLayer* CLayer::Clone() const {
    CLayer* copy = new CLayer();
    copy->X = X;
    copy->Y = Y;
    copy->isDarkening = isDarkening;
    copy->isAnimated = isAnimated;
    copy->isBlocking = isBlocking;
    copy->getsInput = getsInput;
    copy->IDHash = IDHash;
    // A closing bit set on the source must not reach the copy, or the new layer would start out
    // closing.
    copy->flags = 0;
    copy->alpha = 1.0f;
    for (const CControl* src : controls) {
        CControl* c = new CControl();
        // The kind is worked out again from the Type property, not copied. A missing or unknown
        // type gives CONTROLTYPE_NONE.
        const EventParam* type = src->FindProperty(L"Type");
        const int kind = type ? GetControlTypeIndex(type->GetString()) : -1;
        c->kind = kind < 0 ? CONTROLTYPE_NONE : static_cast<uint8_t>(kind);
        c->properties = src->properties ? new CPropertyCollection(*src->properties) : new CPropertyCollection();
        c->layer = copy;
        // The failed control is not in the list yet, so it is deleted by itself; deleting the copy
        // frees those added before it.
        if (FAILED(copy->controls.Add(c))) {
            delete c;
            delete copy;
            return nullptr;
        }
    }
    return copy;
}

void CLayer::GetPosition(IntPair* out) const {
    if (!out) return;
    out->x = X;
    out->y = Y;
}

CControl* CLayer::FindControl(const char* id) const {
    const uint32_t h = GetStringHashA(id, id ? static_cast<int>(std::strlen(id)) : 0);
    for (CControl* c : controls) {
        const EventParam* p = c->FindProperty(L"ID");
        if (p && p->stringValue.hash == h) return c;
    }
    return nullptr;
}

int CLayer::SetControlValue(const char* id, ControlValueCommand command, int a, int b) {
    CControl* c = FindControl(id);
    if (!c) {
        LogError(-2, __FILE__, __LINE__, L"Control ID:%s not found in layer!", Utf8ToWide(id ? id : ""));
        return 0;
    }
    const int cmd = static_cast<int>(command);
    // Commands 0 to 21 index the name table directly. Command 22 has no case below, so it changes
    // nothing and still returns 1.
    if (cmd >= 0 && cmd <= CTRLVAL_PROPERTY_LAST) {
        EventParam p(g_ControlPropertyNames[cmd].c_str(), WFormat(L"%d", a).c_str());
        c->SetProperty(p);
        return 1;
    }
    switch (cmd) {
    case CTRLVAL_DISABLED:
        c->disabled = a != 0;
        break;
    case CTRLVAL_VISIBLE:
        c->visible = a != 0;
        break;
    case CTRLVAL_SLIDEPERCENT: {
        // The callers always pass b = 1000; a zero b would divide by zero,
        // so it leaves the value as it is.
        if (b == 0) break;
        float v = static_cast<float>(a) / static_cast<float>(b);
        // For example a = 250 with b = 1000 stores 0.25, and a = 1500 is held at 1.
        ClampInPlaceF(&v, 0.0f, 1.0f);
        c->SetProperty(EventParam(L"slidePercent", WFormat(L"%f", static_cast<double>(v)).c_str()));
        break;
    }
    case CTRLVAL_SELECTION:
        c->SetProperty(EventParam(L"selIdx", WFormat(L"%d", a).c_str()));
        c->SetProperty(EventParam(L"selIdxMax", WFormat(L"%d", b).c_str()));
        break;
    case CTRLVAL_CHECKED:
        c->SetProperty(EventParam(L"bChecked", WFormat(L"%d", a).c_str()));
        break;
    case CTRLVAL_NUMSTARS:
        c->properties->SetInt(L"iNumStars", a);
        break;
    case CTRLVAL_LEVELSCORES:
        c->properties->SetInt(L"iLevelScore", a);
        c->properties->SetInt(L"iTotalScore", b);
        break;
    case CTRLVAL_FILLEDSTARS:
        c->SetProperty(EventParam(L"nFilledStars", WFormat(L"%d", a).c_str()));
        break;
    case CTRLVAL_LEVEL:
        c->properties->SetInt(L"iLevel", a);
        break;
    default:
        break;
    }
    return 1;
}
