// spritesheet: contact sheets of a drawn sprite, to look at while drawing.
//
//   spritesheet SOURCE OUT-PREFIX [PALETTE [SCALE [FIRST-FRAME [LAST-FRAME]]]]
//
// SOURCE is a figure source (.figure) or an art source (.sprite); writes OUT-PREFIX-frames.png
// (every frame, numbered) and OUT-PREFIX-anims.png (every animation, a row of its frames), each
// pixel SCALE times (1 by default); FIRST-FRAME and LAST-FRAME limit the frame sheet.

#include "tools/art/FigureArt.h"
#include "tools/formats/FormatError.h"
#include "tools/formats/SourceText.h"
#include "tools/art/SpriteArt.h"
#include "tools/spritesheet/SpriteSheet.h"

#include <algorithm>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 7) {
        std::cerr << "usage: spritesheet SOURCE OUT-PREFIX [PALETTE [SCALE [FIRST-FRAME [LAST-FRAME]]]]\n";
        return 2;
    }
    const std::filesystem::path source = argv[1];
    const std::string prefix = argv[2];
    const int32_t palette = argc >= 4 ? std::atoi(argv[3]) : 0;
    const int32_t scale = argc >= 5 ? std::max(1, std::atoi(argv[4])) : 1;
    const int32_t first = argc >= 6 ? std::atoi(argv[5]) : 0;
    const int32_t last = argc >= 7 ? std::atoi(argv[6]) : -1;
    auto text = tools::source::readFile(source);
    if (!text) {
        std::cerr << "cannot read " << source << "\n";
        return 1;
    }
    const std::string_view view(reinterpret_cast<const char*>(text->data()), text->size());
    tools::Issues issues;
    auto sprite = source.extension() == ".figure" ? tools::buildFigureArt(view, source, issues) : tools::buildSpriteArt(view, source, issues);
    for (const auto& issue : issues)
        std::cerr << issue.format() << "\n";
    if (!sprite)
        return 1;
    try {
        using tools::sprite::SheetKind;
        auto write = [&](tools::sprite::Picture picture, const std::string& path) {
            tools::sprite::Picture big;
            big.width = picture.width * scale;
            big.height = picture.height * scale;
            for (int32_t y = 0; y < big.height; ++y)
                for (int32_t x = 0; x < big.width; ++x)
                    big.argb.push_back(picture.argb[static_cast<size_t>((y / scale) * picture.width + x / scale)]);
            tools::sprite::writePng(big, path.c_str());
        };
        write(tools::sprite::contactSheet(*sprite, SheetKind::Frames, palette, 0xFFF4F8FC, 12, first, last < 0 ? INT32_MAX : last),
              prefix + "-frames.png");
        write(tools::sprite::contactSheet(*sprite, SheetKind::Anims, palette, 0xFFF4F8FC, 9), prefix + "-anims.png");
    } catch (const tools::FormatError& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
