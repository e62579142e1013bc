/*
 * Turns batch frames into fixed-size byte images and back, and passes a frame's name and arguments
 * separately as a string list. The image carries numbers as they are but reduces texts and buffers
 * to presence flags, which the reader ignores. Rebuilding a frame clears its name and arguments,
 * so the string list has to be read after the image.
 */
#include "shell/batch/frame_image.h"

#include <cstring>
#include <string_view>

namespace {

// Field numbers (1-based, as listed in the header) of the image.
enum ImageField : int {
    // These numbers fix the byte offsets: inserting or reordering an entry moves other fields in
    // the image.
    FieldName = 1,
    FieldArgs,
    FieldHandle,
    FieldShift,
    FieldOffset,
    FieldLine,
    FieldGosubDepth,
    FieldEcho,
    FieldOnBreak,
    FieldOnError,
    FieldOnErrorMsg,
    FieldSavedErrorMode,
    FieldTitle,
    FieldSavedDir,
    FieldSavedEnv,
    FieldSavedEnvSize,
    FieldSavedAliases,
    FieldSavedAliasSize,
    FieldImage,
    FieldFlags,
    FieldExitCode,
};
static_assert(FieldExitCode * 4 == FrameImageSize, "21 fields of 32 bits");

void Put(std::span<uint8_t, FrameImageSize> out, int field, uint32_t value) {
    // Field 3, for example, takes bytes 8 to 11; a handle of -1 is stored there as four 0xFF
    // bytes.
    const size_t at = static_cast<size_t>(field - 1) * 4;
    for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t Get(std::span<const uint8_t, FrameImageSize> in, int field) {
    const size_t at = static_cast<size_t>(field - 1) * 4;
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(in[at + i]) << (8 * i);
    return value;
}

uint32_t Present(bool set) { return set ? 1u : 0u; }

} // namespace

void FrameToImage(const BatchFrame& f, std::span<uint8_t, FrameImageSize> out) {
    Put(out, FieldName, Present(!f.name.empty()));
    Put(out, FieldArgs, Present(!f.args.empty()));
    Put(out, FieldHandle, static_cast<uint32_t>(f.handle));
    Put(out, FieldShift, static_cast<uint32_t>(f.shift));
    Put(out, FieldOffset, static_cast<uint32_t>(f.offset));
    Put(out, FieldLine, static_cast<uint32_t>(f.line));
    Put(out, FieldGosubDepth, static_cast<uint32_t>(f.gosubDepth));
    Put(out, FieldEcho, f.echo);
    Put(out, FieldOnBreak, Present(!f.onBreak.empty()));
    Put(out, FieldOnError, Present(!f.onError.empty()));
    Put(out, FieldOnErrorMsg, Present(!f.onErrorMsg.empty()));
    Put(out, FieldSavedErrorMode, f.savedErrorMode);
    Put(out, FieldTitle, Present(!f.title.empty()));
    Put(out, FieldSavedDir, Present(!f.savedDir.empty()));
    Put(out, FieldSavedEnv, Present(static_cast<bool>(f.savedEnv)));
    Put(out, FieldSavedEnvSize, f.savedEnvSize);
    Put(out, FieldSavedAliases, Present(static_cast<bool>(f.savedAliases)));
    Put(out, FieldSavedAliasSize, f.savedAliasSize);
    Put(out, FieldImage, Present(static_cast<bool>(f.image)));
    Put(out, FieldFlags, f.flags);
    Put(out, FieldExitCode, static_cast<uint32_t>(f.exitCode));
}

void FrameFromImage(std::span<const uint8_t, FrameImageSize> in, BatchFrame& f) {
    f = BatchFrame{};
    f.handle = -1;
    f.shift = static_cast<int32_t>(Get(in, FieldShift));
    // The casts keep the sign, so a frame marked as ended by a negative offset is still ended
    // after the round trip.
    f.offset = static_cast<int32_t>(Get(in, FieldOffset));
    f.line = static_cast<int32_t>(Get(in, FieldLine));
    f.gosubDepth = static_cast<int32_t>(Get(in, FieldGosubDepth));
    f.echo = static_cast<uint8_t>(Get(in, FieldEcho));
    f.savedErrorMode = Get(in, FieldSavedErrorMode);
    f.flags = Get(in, FieldFlags);
    f.exitCode = static_cast<int32_t>(Get(in, FieldExitCode));
    // A negative shift would inflate FrameArgumentCount: three stored arguments with a shift of -2
    // would count as 3 - 1 + 2 = 4.
    if (f.shift < 0) f.shift = 0;
}

size_t WriteFrameStrings(const BatchFrame& frame, std::span<char> out) {
    if (out.empty()) return 0;
    std::memset(out.data(), 0, out.size());
    size_t used = 0;
    // Room is kept for the empty string that ends the list.
    auto add = [&](const std::string& s) {
        // With 10 bytes, "a.bat" uses 6 and "xy" brings that to 9, which just fits; "xyz" would
        // need 10 and is refused.
        if (used + s.size() + 1 > out.size() - 1) return false;
        std::memcpy(out.data() + used, s.data(), s.size());
        used += s.size() + 1;
        return true;
    };
    // The reader takes the first string as the name, so when the name does not fit no argument may
    // be written in its place.
    if (add(frame.name)) {
        for (const std::string& arg : frame.args) {
            // An empty argument would read back as the end of the list, so writing stops there.
            if (arg.empty() || !add(arg)) break;
        }
    }
    return used + 1;
}

void ReadFrameStrings(std::span<const char> in, BatchFrame& frame) {
    frame.name.clear();
    frame.args.clear();
    size_t at = 0;
    bool first = true;
    while (at < in.size() && in[at] != '\0') {
        // The length is bounded by what remains of `in`, so a last string without its NUL is still
        // taken whole.
        const size_t length = strnlen(in.data() + at, in.size() - at);
        const std::string_view text(in.data() + at, length);
        if (first) {
            frame.name.assign(text);
            first = false;
        } else if (frame.args.size() < static_cast<size_t>(MaxBatchArguments)) {
            frame.args.emplace_back(text);
        }
        // Strings beyond the argument limit are stepped over without being stored.
        at += length + 1;
    }
}
