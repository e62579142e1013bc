// btmpack: writes the compressed batch form of a text file, for the end-to-end tests.
//
//   btmpack input output   exit code 0, or 1 when a file cannot be read or written
#include <cstdio>
#include <vector>

#include "btm_pack.h"

int main(int argc, char** argv) {
    if (argc != 3) return 1;
    std::FILE* in = std::fopen(argv[1], "rb");
    if (in == nullptr) return 1;
    std::vector<uint8_t> text;
    for (int c; (c = std::fgetc(in)) != EOF;) text.push_back(static_cast<uint8_t>(c));
    std::fclose(in);
    const std::vector<uint8_t> packed = PackBatchText(text);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) return 1;
    const bool ok = std::fwrite(packed.data(), 1, packed.size(), out) == packed.size();
    return (std::fclose(out) == 0 && ok) ? 0 : 1;
}
