// Program types from file headers: the DOS header, the new header's signature and the PE
// subsystem, over synthetic images and over real files.
#include "shell/core/programs.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "std_capture.h"

namespace {

// Builds byte images of executables in memory and checks how the shell classifies them, first
// through the header functions and then through files on disk. Image lays out a DOS header that
// points to a new header, using Put16 and Put32 to place fields in little-endian order and to grow
// the vector when a field lies past its end. The table test hands whole images to
// ExecutableTypeOfImage, while the later tests take the two header steps singly and call
// GetExecutableType on written files, on copies and on the running test program.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    Put16(b, at, static_cast<uint16_t>(v));
    Put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

// An MZ header whose relocation offset says a new header follows at `offset`, with
// `signature` there and `tail` bytes of room after the header's start.
std::vector<uint8_t> Image(uint16_t signature, uint32_t offset = 0x80, size_t room = 248, uint16_t subsystem = 0) {
    std::vector<uint8_t> b(offset + room, 0);
    Put16(b, 0, 0x5A4D);
    // A relocation offset of 0x40 marks the file as having a new header; dosOnly below uses 0x1C
    // and counts as plain DOS although it also starts with MZ.
    Put16(b, 0x18, 0x40);
    Put32(b, 0x3C, offset);
    // With a room of 0 the image ends exactly where the new header should start, so even the
    // signature is absent.
    if (room >= 2) Put16(b, offset, signature);
    // In a PE header the subsystem follows 4 signature bytes, 20 file header bytes and 68 optional
    // header bytes: 4 + 20 + 68 = 92. Its two bytes therefore need 94 bytes of room.
    if (room >= 94) Put16(b, offset + 92, subsystem);
    return b;
}

struct ImageCase {
    const char* what;
    std::vector<uint8_t> image;
    int type;
};

TEST(ExecutableType, HeadersDecide) {
    std::vector<uint8_t> dosOnly(64, 0);
    Put16(dosOnly, 0, 0x5A4D);
    Put16(dosOnly, 0x18, 0x1C);
    std::vector<uint8_t> shortHeader(63, 0);
    Put16(shortHeader, 0, 0x5A4D);
    std::vector<uint8_t> notMz(64, 0);
    // Stored low byte first, this gives the bytes "ZM", the signature the wrong way round.
    Put16(notMz, 0, 0x4D5A);
    Put16(notMz, 0x18, 0x40);

    const ImageCase cases[] = {
        {"MZ with an old relocation offset", dosOnly, ExeDos},
        {"fewer than 64 bytes", shortHeader, ExeUnknown},
        {"no MZ signature", notMz, ExeUnknown},
        {"NE", Image(0x454E), ExeNe},
        {"LE", Image(0x454C), ExeLe},
        {"W3", Image(0x3357), ExeLe},
        {"LX", Image(0x584C), ExeLx},
        {"MZ at the new header", Image(0x5A4D), ExeDos},
        {"unknown signature", Image(0x4141), ExeUnknown},
        {"PE GUI", Image(0x4550, 0x80, 248, 2), ExeGui},
        {"PE console", Image(0x4550, 0x80, 248, 3), ExeConsole},
        {"PE subsystem above 256", Image(0x4550, 0x80, 248, 257), ExeConsole},
        {"PE subsystem 256", Image(0x4550, 0x80, 248, 256), ExeUnknown},
        {"PE native subsystem", Image(0x4550, 0x80, 248, 1), ExeUnknown},
        {"PE header cut short", Image(0x4550, 0x80, 247, 3), ExeUnknown},
        {"NE with only its signature", Image(0x454E, 0x80, 2), ExeNe},
        {"new header offset past the end", Image(0x454E, 0x80, 0), ExeUnknown},
        {"new header offset far away", [] {
             auto b = Image(0x454E);
             // The NE signature is still at 0x80, but the offset now points far beyond the image,
             // so a correct answer depends on checking the offset against the size.
             Put32(b, 0x3C, 0x7FFFFFF0);
             return b;
         }(),
         ExeUnknown},
    };
    for (const ImageCase& c : cases) EXPECT_EQ(ExecutableTypeOfImage(c.image), c.type) << c.what;
}

TEST(ExecutableType, FirstStepAsksForTheNewHeader) {
    auto b = Image(0x4550, 0x1234);
    uint32_t offset = 0;
    // Only the first 64 bytes are passed. The -1 means they cannot settle the type, and the offset
    // tells where to read next.
    EXPECT_EQ(ClassifyDosHeader(std::span<const uint8_t>(b.data(), 64), &offset), -1);
    EXPECT_EQ(offset, 0x1234u);
    EXPECT_EQ(ClassifyNewHeader({}), ExeUnknown);
}

std::string ModulePath() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, n);
}

TEST(ExecutableType, RealFiles) {
    TempFile gui, dos, pif, com;
    auto write = [](const TempFile& f, const std::vector<uint8_t>& b) {
        f.Write(std::string(b.begin(), b.end()));
    };
    write(gui, Image(0x4550, 0x80, 300, 2));
    std::vector<uint8_t> dosOnly(100, 0);
    // The relocation offset stays zero, below 0x40, so no new header is looked for.
    Put16(dosOnly, 0, 0x5A4D);
    write(dos, dosOnly);
    EXPECT_EQ(GetExecutableType(ModulePath().c_str()), ExeConsole);
    EXPECT_EQ(GetExecutableType(gui.path.c_str()), ExeGui);
    EXPECT_EQ(GetExecutableType(dos.path.c_str()), ExeDos);
    EXPECT_EQ(GetExecutableType("C:\\no\\such\\file.exe"), ExeUnknown);
    // .COM and .PIF go by their extension alone, whatever they hold.
    const std::string comName = gui.path + ".com";
    const std::string pifName = gui.path + ".Pif";
    // The source holds a GUI program, so the DOS and PIF answers below cannot come from the
    // contents.
    ASSERT_TRUE(CopyFileA(gui.path.c_str(), comName.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(gui.path.c_str(), pifName.c_str(), FALSE));
    EXPECT_EQ(GetExecutableType(comName.c_str()), ExeDos);
    EXPECT_EQ(GetExecutableType(pifName.c_str()), ExePif);
    DeleteFileA(comName.c_str());
    DeleteFileA(pifName.c_str());
}

TEST(ExecutableType, FileIsClosedAfterwards) {
    TempFile f;
    // The size is enough for a DOS header, but "MM" is not its signature, so the file is opened,
    // read and refused.
    f.Write(std::string(64, 'M'));
    EXPECT_EQ(GetExecutableType(f.path.c_str()), ExeUnknown);
    // A file still open without delete sharing could not be deleted now.
    EXPECT_TRUE(DeleteFileA(f.path.c_str()));
}

} // namespace
