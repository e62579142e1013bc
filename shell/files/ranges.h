// Date, time and size ranges: the range switches "/[d...]", "/[t...]" and "/[s...]" read
// into a FileRanges record, and the tests a found file must pass.
#pragma once
#include <cstdint>
#include <string_view>


/// Which file time a date or time range tests.
enum FileStamp : uint16_t { StampWrite = 0, StampAccess = 1, StampCreation = 2 };

struct FileRanges {
    uint32_t dateStart = 0;          // packed DOS date << 16 | packed DOS time
    uint32_t dateEnd = 0xFFFFFFFF;
    uint16_t dateStamp = StampWrite;
    uint16_t timeStart = 0;          // packed DOS time, seconds 0
    uint16_t timeEnd = 0xFFFF;
    uint16_t timeStamp = StampWrite;
    uint32_t sizeMin = 0;            // bytes
    uint32_t sizeMax = 0xFFFFFFFF;   // 0xFFFFFFFF: no upper bound
};

/// What a range is read against: today, the time now and the country's date order.
struct RangeClock {
    uint32_t today = 0;      // days since 1 January 1980
    uint32_t nowMinutes = 0; // minutes since midnight
    uint8_t order = 0;       // the country's date order: 0 m-d-y, 1 d-m-y, 2 y-m-d
};

/// Days since 1 January 1980 (a leap day in every year divisible by 4).
uint32_t DayNumber(unsigned year, unsigned month, unsigned day);
/// The packed DOS date of a day number (clamped to the years 1980..2107).
uint16_t PackedDateOfDay(uint32_t dayNumber);
/// Packed DOS time of hours and minutes (seconds 0).
inline uint16_t PackedTime(unsigned hours, unsigned minutes) {
    return static_cast<uint16_t>((hours << 11) | (minutes << 5));
}

/// Read one range (the text after "/[" and before "]", starting with its kind letter) into
/// `ranges`. Returns 0, or ErrInvalidDate / ErrInvalidTime (not reported).
int ParseRangeText(std::string_view text, FileRanges& ranges, const RangeClock& clock);

/// Remove every range switch from `line`, reading each into `ranges` (reset first). With
/// `leadingOnly` the scan stops at the first argument that is not a switch and the blanks
/// after each removed switch go too. Returns 0 or the result of a reported error.
int ParseRanges(char* line, FileRanges& ranges, bool leadingOnly);

/// The range test over the packed values: `dateTime` of the date stamp (date << 16 | time),
/// `time` of the time stamp, and the file size.
bool RangesAcceptPacked(const FileRanges& ranges, uint32_t dateTime, uint16_t time, uint64_t size);

/// The clock and the country's date order now.
RangeClock CurrentRangeClock();
