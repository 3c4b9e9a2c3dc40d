#pragma once
// Writes the promotion screen's resource file (its layout is described in
// game/frontend/promo/PromoFile.h), and the PNG pictures it holds.

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

using Bytes = std::vector<uint8_t>;

struct PromoGlyph {
    uint16_t code = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint8_t width = 0;
    uint8_t height = 0;
};

struct PromoFileSource {
    std::string headerText;
    std::vector<std::string> contextNames;
    std::vector<std::string> entryNames;
    std::vector<std::string> listNamesA;
    std::vector<std::string> listNamesB;
    std::vector<std::string> listNamesC;
    bool optionFlag0 = false;
    std::string dataVersion;
    bool wideGlyphs = false;             // six-byte glyph records (the data version says so)
    std::vector<std::vector<std::string>> texts; // per context, in text-id order (UTF-8)
    Bytes fontPng;                        // a palette PNG; entry 1 is the text colour
    uint16_t highestCode = 0;
    std::vector<PromoGlyph> glyphs;
    std::vector<Bytes> uiImages;          // 14
    std::vector<Bytes> entryImages;       // one per game entry
    Bytes featuredImage;
    std::vector<Bytes> contextImages;     // one per context
    std::vector<Bytes> listImagesA;       // all names but the last
    std::vector<Bytes> listImagesB;
    Bytes catalogueImage;
    Bytes catalogueOverlay;               // optional
    Bytes extraImage;                     // only with option flag 0
};

// The sections of the file, in order (0 .. 9).
std::vector<Bytes> promoSections(const PromoFileSource& source);
// A file from sections: the count, the offsets, the sections.
Bytes promoFileFromSections(const std::vector<Bytes>& sections);
Bytes writePromoFile(const PromoFileSource& source);

// PNG encoders. A palette PNG of 8-bit indices with a tRNS chunk making index 0 transparent;
// an RGBA PNG of straight-alpha ARGB pixels.
Bytes encodePalettePng(int32_t width, int32_t height, const std::vector<uint8_t>& indices, const std::vector<uint32_t>& paletteRgb);
Bytes encodeArgbPng(int32_t width, int32_t height, const std::vector<uint32_t>& argb);

}
