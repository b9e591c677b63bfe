// interfaces.xml with its signature file: the check, then the layers and
// controls read from it with the game's strings. An input starting with '!'
// gives its next 4 bytes as the signature (so a wrong one is tried too);
// any other input is signed correctly, so the fuzzer reaches the reader.

#include "FuzzSupport.h"

#include "core/FileHelpers.h"
#include "core/HashedString.h"
#include "core/Logger.h"
#include "core/TextConvert.h"
#include "media/StringsManager.h"
#include "media/TexturedFontsManager.h"
#include "ui/ControlsManager.h"
#include "ui/Layer.h"

#include <cstdint>

#include <string>

namespace {

CStringsManager& GameStrings() {
    static CStringsManager strings;
    static const bool loaded = [] {
        // The generated strings beside the program, when there are any.
        wchar_t folder[260];
        GetExeDirectory(folder, 260);
        return SUCCEEDED(strings.LoadStringsXML((std::wstring(folder) + L"Data/strings.xml").c_str()));
    }();
    (void)loaded;
    return strings;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    uint8_t signature[4];
    const bool given = size >= 5 && data[0] == '!';
    if (given) {
        for (int i = 0; i < 4; ++i) signature[i] = data[1 + i];
        data += 5;
        size -= 5;
    }
    const std::string path = fuzz::WriteInput("interfaces/interfaces.xml", data, size);
    if (!given) {
        const uint32_t h = size ? GetStringHashA(reinterpret_cast<const char*>(data), static_cast<int>(size)) : 0;
        for (int i = 0; i < 4; ++i) signature[i] = static_cast<uint8_t>(h >> (8 * i));
    }
    fuzz::WriteInput("interfaces/interfaces.xml.hash", signature, 4);

    static CTexturedFontsManager fonts;
    fonts.SetManagersPtr(&GameStrings());
    CControlsManager controls;
    controls.Init(&GameStrings(), &fonts);
    if (FAILED(controls.LoadInterfacesXML(Utf8ToWide(path).c_str()))) return 0;
    // Every layer shown (its controls copied from the definition) and run.
    for (int i = 0; i < controls.GetDefinitionCount() && i < 32; ++i) {
        const std::string id = WideToUtf8(controls.GetDefinition(i)->ID.text);
        controls.ShowLayerOnce(id.c_str(), 1.0f, 0, 0);
        controls.Update(0.1f);
    }
    controls.CloseAllLayers(true);
    return 0;
}
