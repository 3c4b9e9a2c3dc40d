// The start-up logo of the demo archive, read the way the boot screen reads it: sprite 0 of the
// sprite pack with its intro animation and the whole logo, painted at the screen centre.

#include "game/data/PackReader.h"
#include "tests/game/SpriteFixture.h"
#include "tools/BarReader.h"
#include "tools/ConstantPool.h"

#include "runtime/StringConstants.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

class SpriteDemoTest : public SpriteTest {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "QmSpriteDemo-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        ProductPaths::setDataFolder(m_folder.string());
        SpriteTest::SetUp();
        std::ifstream in(QM_DEMO_ARCHIVE, std::ios::binary);
        const std::vector<uint8_t> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(archive.empty()) << QM_DEMO_ARCHIVE << " has not been built";
        std::ofstream(m_folder / ProductPaths::kArchiveName, std::ios::binary).write(reinterpret_cast<const char*>(archive.data()),
                                                                                     std::streamsize(archive.size()));
        javax_microedition_io_ResourceInputStream::archiveFile = nullptr;
        const auto pool = tools::readConstants(tools::readArchiveEntry(archive, "/constants.bin"));
        for (int32_t n : { tolv::sc::kSpritePack, tolv::sc::kSubPackSeparator }) {
            String* text = tolv::newString(std::u16string_view(pool[static_cast<size_t>(n)]));
            text->collectable = 0;
            StaticClass::pool()->set(n, text);
        }
    }
    void TearDown() override
    {
        SpriteTest::TearDown();
        ProductPaths::setDataFolder("");
        std::filesystem::remove_all(m_folder);
    }
    std::filesystem::path m_folder;
};

}

TEST_F(SpriteDemoTest, BootLogoLoadsAndPaints)
{
    PackReader::packOpen(StaticClass::stringConstant(tolv::sc::kSpritePack));
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    ByteArray* entry = PackReader::packReadEntry(0);
    PackReader::packClose();
    ASSERT_NE(entry, nullptr);
    ASprite* logo = ASprite::create();
    logo->load(entry, 0, 0xFFFFFF, 1);
    ASSERT_TRUE(logo->isLoaded());
    // Animation 0 runs long enough for the boot screen's reveal (from frame 13, 20 pixels a
    // frame on each side of the centre, until 640 pixels are open); animation 1 is one frame.
    ASSERT_EQ(logo->getAnimCount(), 2);
    EXPECT_EQ(logo->getAFrameCount(0), 13 + 640 / 20);
    EXPECT_EQ(logo->getAFrameCount(1), 1);
    logo->buildModuleImages(0, 0, -1, -1);
    logo->freeSourceData();

    javax_microedition_lcdui_Image* screen = javax_microedition_lcdui_Image::createImage(640, 480);
    javax_microedition_lcdui_Graphics* g = screen->getGraphics();
    g->setColor(0xFFFFFF);
    g->fillRect(0, 0, 640, 480);
    logo->paintAnimFrame(g, 1, 0, 320, 240, 0, 0, 0);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    // The logo covers the centre of the screen and stays inside it.
    std::vector<int32_t> px = pixelsOf(screen);
    int32_t left = 640, right = -1, top = 480, bottom = -1;
    for (int32_t y = 0; y < 480; ++y) {
        for (int32_t x = 0; x < 640; ++x) {
            if (px[y * 640 + x] != int32_t(0xFFFFFFFF)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    EXPECT_LT(left, 240);
    EXPECT_GT(right, 400);
    EXPECT_LT(top, 180);
    EXPECT_GT(bottom, 300);
    EXPECT_GT(left, 0);
    EXPECT_LT(bottom, 479);
}
