#include "timestamp/time_stamp.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <locale>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "timestamp/usual_stamp.hpp"

namespace tavrik {
namespace {

// The date field the slow, obvious way: the fraction as a double, rendered by
// to_chars in fixed notation, the day number right-aligned in 13 characters.
std::string reference_date_field(std::int32_t day_number, std::int32_t second_of_day) {
    std::array<char, 32> whole{};
    std::string field{whole.data(), std::to_chars(whole.data(), whole.data() + whole.size(), day_number).ptr};
    std::array<char, 16> part{};
    const double fraction = second_of_day / 86400.0;
    char* end = std::to_chars(part.data(), part.data() + part.size(), fraction, std::chars_format::fixed, 7).ptr;
    field.append(part.data() + 1, end);  // past the "0" before the point
    return field.size() < 13 ? std::string(13 - field.size(), ' ') + field : field;
}

std::string written_date_field(std::int32_t day_number, std::int32_t second_of_day) {
    std::array<char, longest_date_field> field{};
    return {field.data(), write_date_field(field.data(), day_number, second_of_day)};
}

std::optional<std::string> date_field_for(std::string_view text) {
    const auto time = decode_time_stamp(text);
    if (!time) return std::nullopt;
    const day_serial_value serial = day_serial(*time);
    return written_date_field(serial.day_number, serial.second_of_day);
}

struct stamp_case {
    const char* text;
    std::optional<std::string> field;  // nothing: the text holds no time stamp
};

// 13:20:30 on 5 May 2009 in every spelling; 39938 is that day.
constexpr const char* may_5_13_20_30 = "39938.5559028";

TEST(TimeStamp, ReadsEachFormInEverySpelling) {
    const stamp_case cases[] = {
        // Day, month, year.
        {"05-MAY-09 1:20:30PM", may_5_13_20_30},
        {"5-MAY-09 1:20:30PM", may_5_13_20_30},
        {"05-May-09 1:20:30PM", may_5_13_20_30},
        {"05-may-2009 1:20:30 pm", may_5_13_20_30},
        {"05-MAY-2009 13:20:30", may_5_13_20_30},
        {"05/may/09 1:20:30 p.m.", may_5_13_20_30},
        {"05.May.09 1:20:30P.M.", may_5_13_20_30},
        {"05 MAY 09\t1:20:30 PM", may_5_13_20_30},
        {"05\t MAY  2009  \t01:20:30\tPm", may_5_13_20_30},
        {"05-MAY 2009 13:20:30", may_5_13_20_30},
        {"12 MAR 2009 10:00:00", "39884.4166667"},
        {"5-May-2009 13:20", "39938.5555556"},
        {"05-MAY-09 1:20PM", "39938.5555556"},
        // Month, day, year.
        {"MAY 5 2009 1:20:30PM", may_5_13_20_30},
        {"May 05 09 13:20:30", may_5_13_20_30},
        {"may-05-09 01:20:30 p.m.", may_5_13_20_30},
        {"MAY/5/2009 13:20", "39938.5555556"},
        // ISO 8601: the zone is read and not applied.
        {"2009-05-05T13:20:30Z", may_5_13_20_30},
        {"2009-05-05 13:20:30", may_5_13_20_30},
        {"2009-05-05T13:20:30.250+02:00", may_5_13_20_30},
        {"2009-05-05t13:20:30z", may_5_13_20_30},
        {"2009-05-05T13:20:30-0500", may_5_13_20_30},
        {"2009-05-05T13:20:30+02", may_5_13_20_30},
        {"2009-05-05  13:20", "39938.5555556"},
        {"2009-05-5T1:20:30PM", may_5_13_20_30},
        // A fraction of a second is dropped, not rounded.
        {"05-MAY-09 1:20:30.999PM", may_5_13_20_30},
        {"05-MAY-09 13:20:30.5", may_5_13_20_30},
        // Blanks before the stamp; after it a blank or CR, then anything.
        {" \t05-MAY-09 1:20:30PM", may_5_13_20_30},
        {"05-MAY-09 1:20:30PM\r", may_5_13_20_30},
        {"05-MAY-09 1:20:30PM DEC", may_5_13_20_30},
        {"05-MAR-09 1:20:30PM DEC", "39877.5559028"},
        {"05-MAY-09 13:20:30 Alpine hut", may_5_13_20_30},
        {"2009-05-05 13:20:30 +02:00", may_5_13_20_30},
    };
    for (const auto& [text, field] : cases) EXPECT_EQ(date_field_for(text), field) << '"' << text << '"';
}

// The whole field is read, however long: a stamp padded with blanks or with
// a long fraction is read to its real end, and what follows that end decides
// as it does in a short field.
// An ISO 8601 stamp's zone, or the first word after a stamp, is its offset
// from UTC, kept for --zone: within 14 hours, of fewer than 60 minutes; an
// ISO stamp's beyond that is no stamp.
TEST(TimeStamp, KeepsTheOffsetAnIsoStampStates) {
    const struct {
        const char* text;
        std::optional<std::int32_t> offset;  // nothing: no stamp
    } cases[] = {
        {"2009-05-05T13:20:30Z", 0},
        {"2009-05-05T13:20:30+02:00", 7200},
        {"2009-05-05T13:20:30-0530", -19800},
        {"2009-05-05T13:20:30+02", 7200},
        {"2009-05-05T13:20:30+14:00", 14 * 3600},
        {"2009-05-05T13:20:30-14:00", -14 * 3600},
        {"2009-05-05T13:20:30", no_stated_offset},
        {"2009-05-05T13:20:30+14:01", std::nullopt},
        {"2009-05-05T13:20:30+99:99", std::nullopt},
        {"2009-05-05T13:20:30+01:60", std::nullopt},
        {"2009-05-05T13:20:30-1500", std::nullopt},
        {"05-MAY-09 1:20:30PM", no_stated_offset},
        // The first word after the stamp, where it is an offset or a name of
        // UTC; a zone's abbreviation, or an offset that disagrees, puts the
        // zone in doubt; any other word is a remark.
        {"2009-05-05 13:20:30 +02:00", 7200},
        {"05-MAY-09 1:20:30PM +0200", 7200},
        {"05-MAY-09 1:20:30PM +02", 7200},
        {"05-MAY-09 1:20:30PM Z", 0},
        {"05-MAY-09 1:20:30PM UTC", 0},
        {"05-MAY-09 1:20:30PM gmt", 0},
        {"05-MAY-09 1:20:30PM UT", 0},
        {"05-MAY-09 1:20:30PM UTC+2", 7200},
        {"05-MAY-09 1:20:30PM GMT-5:30", -19800},
        {"05-MAY-09 1:20:30PM UTC+0200 cairn", 7200},
        {"2009-05-05T13:20:30+02:00 +02:00", 7200},
        {"2009-05-05T13:20:30Z UTC", 0},
        {"2009-05-05T13:20:30+02:00 UTC", doubtful_offset},
        {"05-MAY-09 1:20:30PM CEST", doubtful_offset},
        {"05-MAY-09 1:20:30PM EST", doubtful_offset},
        {"05-MAY-09 1:20:30PM IST", doubtful_offset},
        {"05-MAY-09 1:20:30PM UTC+15", doubtful_offset},
        {"05-MAY-09 1:20:30PM +15:00", doubtful_offset},
        {"05-MAY-09 1:20:30PM GMTX", no_stated_offset},
        {"05-MAY-09 1:20:30PM Zurich", no_stated_offset},
        {"05-MAY-09 1:20:30PM summit CEST", no_stated_offset},
        {"05-MAY-09 1:20:30PM +5 m", no_stated_offset},
    };
    for (const auto& [text, offset] : cases) {
        const stamp_reading time = decode_time_stamp(text);
        ASSERT_EQ(time.has_value(), offset.has_value()) << text;
        if (offset) {
            EXPECT_EQ(time->offset, *offset) << text;
            EXPECT_EQ(day_serial(*time).stated_offset, *offset) << text;
        }
    }
}

TEST(TimeStamp, ReadsTheWholeField) {
    const std::string blanks(13, ' ');
    const struct {
        std::string text;
        std::optional<std::string> field;
    } cases[] = {
        {blanks + "05-MAY-09 1:20:30PM", may_5_13_20_30},
        {"MAY 05 2009 01:20:30.12345678 PM", may_5_13_20_30},
        {std::string(200, '\t') + "05-MAY-09 1:20:30PM", may_5_13_20_30},
        {"05-MAY-09 1:20:30" + std::string(20, ' ') + "PM", may_5_13_20_30},
        {"2009-05-05T13:20:30." + std::string(40, '0') + "+02:00", may_5_13_20_30},
        {std::string(11, ' ') + "2009-05-05 13:20:30 " + std::string(100, 'r'), may_5_13_20_30},
        // The x is the 31st character: no stamp.
        {std::string(11, ' ') + "2009-05-05 13:20:30x", std::nullopt},
        {"05-MAY-09 1:20:30" + std::string(14, ' ') + "PMX", std::nullopt},
        {"05-MAY-09 1:20:30.999999999999999999999999x", std::nullopt},
        {std::string(300, 'n'), std::nullopt},
        {std::string(300, ' '), std::nullopt},
    };
    for (const auto& [text, field] : cases) EXPECT_EQ(date_field_for(text), field) << '"' << text << '"';
}

TEST(TimeStamp, AppliesTheTwelveHourRule) {
    const stamp_case cases[] = {
        {"05-MAY-09 1:20:30AM", "39938.0559028"},    {"05-MAY-09 9:05:07AM", "39938.3785532"},
        {"05-MAY-09 9:05:07PM", "39938.8785532"},    {"05-MAY-09 10:00:00AM", "39938.4166667"},
        {"05-MAY-09 11:20:30PM", "39938.9725694"},   {"05-MAY-09 12:05:07AM", "39938.0035532"},
        {"05-MAY-09 12:30:00PM", "39938.5208333"},   {"05-MAY-09 0:20:30AM", "39938.0142361"},
        {"05-MAY-09 13:20:30PM", "39938.5559028"},   {"05-MAY-09 12:20:30", "39938.5142361"},
        {"05-MAY-09 0:00:01AM", "39938.0000116"},    {"05-MAY-09 0:00:00AM", "39938.0000000"},
        {"05-MAY-09 1:20:30", "39938.0559028"},      {"05-MAY-09 11:20:30", "39938.4725694"},
        {"05-MAY-09 12:05:07a.m.", "39938.0035532"},
    };
    for (const auto& [text, field] : cases) EXPECT_EQ(date_field_for(text), field) << '"' << text << '"';
}

TEST(TimeStamp, PutsTwoDigitYearsAsStrptimeDoes) {
    const stamp_case cases[] = {
        {"01-JAN-00 0:00:00AM", "36526.0000000"},  {"01-JAN-68 0:00", "61363.0000000"},
        {"31-DEC-68 0:00", "61728.0000000"},       {"01-JAN-69 0:00", "25204.0000000"},
        {"31-DEC-69 0:00", "25568.0000000"},       {"19-NOV-98 12:34:56", "36118.5242593"},
        {"31-DEC-99 0:00:00AM", "36525.0000000"},  {"01-JAN-1900 0:00:00", "    2.0000000"},
        {"31-DEC-2099 23:59:59", "73050.9999884"}, {"2099-12-31T23:59:59", "73050.9999884"},
        {"1900-01-01 0:00", "    2.0000000"},
    };
    for (const auto& [text, field] : cases) EXPECT_EQ(date_field_for(text), field) << '"' << text << '"';
}

TEST(TimeStamp, CarriesFieldsOutOfRangeIntoTheNextUnit) {
    const stamp_case cases[] = {
        {"05-MAY-09 1:20:60PM", "39938.5562500"},   // 60 seconds: the next minute
        {"05-MAY-09 1:60:00PM", "39938.5833333"},   // 60 minutes: the next hour
        {"00-MAY-09 1:20:30PM", "39933.5559028"},   // day 0: 30 April
        {"00-MAR-08 1:00:00AM", "39507.0416667"},   // day 0 of March in a leap year: 29 February
        {"31-FEB-09 0:00", "39875.0000000"},        // 31 February: 3 March
        {"05-MAY-09 24:00:00AM", "39939.0000000"},  // hour 24: the next day
        {"31-DEC-09 11:59:60PM", "40179.0000000"},  // into the next year
        {"05-MAY-09 99:00:00PM", "39942.1250000"},
        {"00-JAN-1900 0:00", "    1.0000000"},  // the earliest day a stamp can give
        {"2009-02-30T00:00:00", "39874.0000000"},
        // The manual's examples.
        {"31-APR-09 10:00AM", "39934.4166667"},  // 1 May
        {"00-MAY-09 10:00AM", "39933.4166667"},  // 30 April
        {"05-MAY-09 25:00", "39939.0416667"},    // 01:00 on 6 May
        {"29-FEB-09 1:20:30PM", "39873.5559028"},
    };
    for (const auto& [text, field] : cases) {
        EXPECT_EQ(date_field_for(text), field) << '"' << text << '"';
        EXPECT_TRUE(stamp_serial(text)->carried) << '"' << text << '"';  // and says so
    }
    // 13:00PM is 13:00 as written: no carry.
    for (const char* in_range :
         {"05-MAY-09 1:20:30PM", "29-FEB-08 11:59:59PM", "31-DEC-99 23:59:59", "00-MAY-09x", "05-MAY-09 13:00PM"})
        EXPECT_FALSE(stamp_serial(in_range).has_value() && stamp_serial(in_range)->carried) << in_range;
}

// The text after a stamp is read to the end of the field: a part of the
// moment that the stamp did not read, or one that disagrees with what it
// did, makes it doubtful; any other remark stays a remark.
TEST(TimeStamp, DoubtsAStampThatTheTextAfterItContradicts) {
    const char* const doubtful[] = {
        "05-MAY-09 1:20 30PM",         // seconds and a suffix after a clock of hours and minutes
        "05-MAY-09 1:20 5",            //
        "05-MAY-09 1:20:30 (PM)",      // a suffix held by punctuation
        "05-MAY-09 1:20:30 -PM",       //
        "05-MAY-09 1:20:30 .PM",       //
        "05-MAY-09 1:20:30 _PM",       //
        "05-MAY-09 1:20:30 #PM",       //
        "05-MAY-09 1:20:30 [pm]",      //
        "05-MAY-09 1:20:30 \"P.M.\"",  //
        "05-MAY-09 1:20:30 GMT PM",    // or further on
        "05-MAY-09 1:20 approx PM",    //
        "05-MAY-09 11:20 noon",        //
        "05-MAY-09 12:00 midnight",    // midnight is not 12 o'clock
        "05-MAY-09 12:20:30 (am)",     //
        "05-MAY-09 1:20:30 AM PM",     // a suffix and another that disagrees
        "05-MAY-09 1:20:30PM AM",      // the receiver's own shape
        "05-MAY-09 11:20:30AM (pm)",   //
        "05-MAY-09 12:00:00PM midnight", "05-MAY-09 12:00:00AM noon",
        "2009-05-05T01:20:30Z PM",  // ISO 8601
        "MAY 5 2009 1:20 30",       // month first
        "05-MAY-09 1:20\r30",       // seconds after a stray CR, as after a blank
        // A half-day word that cannot be its hour's own, against the clock or after it
        "05-MAY-09 0:20:30PM",     //
        "05-MAY-09 0:00:00PM",     //
        "05-MAY-09 0:20:30 PM",    //
        "05-MAY-09 13:00:00AM",    //
        "05-MAY-09 23:59:59 AM",   //
        "05-MAY-09 0:20:30 (PM)",  // a later word that would change hour 0
        "05-MAY-09 0:20 noon",     //
    };
    for (const char* text : doubtful) {
        EXPECT_EQ(decode_time_stamp(text).verdict(), stamp_verdict::doubtful) << '"' << text << '"';
        EXPECT_EQ(stamp_serial(text).verdict(), stamp_verdict::doubtful) << '"' << text << '"';
    }
    const stamp_case remarks[] = {
        {"05-MAY-09 12:20:30 (PM)", "39938.5142361"},  // a word that agrees
        {"05-MAY-09 12:00 noon", "39938.5000000"},
        {"05-MAY-09 0:00 midnight", "39938.0000000"},
        {"05-MAY-09 1:20:30PM (pm)", may_5_13_20_30},
        {"05-MAY-09 13:20:30 PM", may_5_13_20_30},  // PM after 13 changes nothing
        {"05-MAY-09 1:20 AM", "39938.0555556"},     // read by the stamp itself
        {"2009-05-05T09:20:30Z am Gipfel", "39938.3892361"},
        {"05-MAY-09 1:20:30PM summit", may_5_13_20_30},  // a plain remark
        {"05-MAY-09 1:20:30PM I am here", may_5_13_20_30},
        {"2009-05-05T13:20:30Z cairn", may_5_13_20_30},
        {"05-MAY-09 1:20:30PM 2368m", may_5_13_20_30},
        {"05-MAY-09 1:20 2368m", "39938.0555556"},     // more digits than seconds have
        {"05-MAY-09 1:20 Pamplona", "39938.0555556"},  // a word that only begins as a suffix
        {"05-MAY-09 1:20 305", "39938.0555556"},       // three digits are no seconds
        {"05-MAY-09 13:00PM", "39938.5416667"},        // PM after 13 changes nothing, and is no carry
    };
    for (const auto& [text, field] : remarks) EXPECT_EQ(date_field_for(text), field) << '"' << text << '"';
}

TEST(TimeStamp, RefusesWhatItCannotReadForCertain) {
    const char* const cases[] = {
        "",
        "noon on the fifth",
        "05-MAY-09",               // date only
        "05-XYZ-09 1:20:30PM",     // no month
        "05-MAYDAY 1:20:30PM",     // letters after the month
        "05-MAR-09 1:20:30PMDEC",  // nor after the suffix
        "05 -MAY-09 1:20:30PM",    // a blank inside a separator
        "5 -MAY-09 1:20:30PM",     // nor in a number
        "+5-MAY-09 1:20:30PM",     // signs
        "05-MAY-09 1:2x:30PM",     // a number cut short
        "005-MAY-09 1:20:30PM",    // three-digit day
        "05-MAY-009 1:20:30PM",    // three-digit year
        "05-MAY-20090 1:20:30PM",  // five-digit year
        "05-MAY-1899 1:20:30PM",   // four-digit years 1900 to 2099
        "05-MAY-2100 1:20:30PM",   //
        "05-MAY-09 1:2:30",        // one-digit minutes
        "05-MAY-09 1:20:3",        // one-digit seconds
        "05-MAY-09 1:20:300",      // three-digit seconds
        "05-MAY-09 123:20:30",     // three-digit hour
        "05-MAY-09 1:20:30P",      // a lone P or A is no suffix
        "05-MAY-09 1:20:30 P",     //
        "05-MAY-09 1:20:30 a",     //
        "05-MAY-09 1:20:30 P.",    //
        "05-MAY-09 1:20:30 PMX",   // a suffix read in part
        "05-MAY-09 1:20:30 AMSTERDAM",
        "05-MAY-09 1:20:30 A.M",     //
        "05-MAY-09 1:20:30 P.X.",    //
        "05-MAY-09 1:20:30AM.",      //
        "05-MAY-09 1:20:30x",        // anything but a blank or CR right after the stamp
        "05-MAY-09 1:20:30.",        // a point without a fraction
        "05-MAY-09 1:20:30Z",        // zones are ISO 8601's only
        "05-MAY-091:20:30",          // no blank before the clock
        "05-MAY-09T1:20:30",         // T is ISO 8601's only
        "05-MAY-09 1:20:30PM, JAN",  // a comma ends field 11 before the reader sees it
        "2009-13-05T13:20:30",       // month 13
        "2009-00-05T13:20:30",       // month 0
        "2009-5-05T13:20:30",        // one-digit month
        "09-05-05 13:20:30",         // two-digit ISO year
        "2009/05/05 13:20:30",       // ISO 8601 dates take "-"
        "2009-05-05T13:20:30+2",     // a zone of one digit
        "2009-05-05T13:20:30+02:0",  //
        "2009-05-05X13:20:30",       //
    };
    for (const char* text : cases) EXPECT_FALSE(decode_time_stamp(text)) << '"' << text << '"';
}

// Moments from 1969 to 2068 written in every form, as a careless program or
// person might, and read back. The expected field comes from the moment's
// calendar date through <chrono>, never through the reader.
TEST(TimeStamp, ReadsBackRandomMomentsWrittenInEveryForm) {
    using namespace std::chrono;
    std::mt19937_64 random{20091105};
    const auto pick = [&random](auto... choices) {
        const std::array<std::string, sizeof...(choices)> all{choices...};
        return all[random() % all.size()];
    };
    const auto any_case = [&random](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [&random](char c) {
            return random() % 2 != 0 && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        });
        return text;
    };
    const auto two_digits = [](unsigned value) {
        return std::string{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
    };
    const auto join = [](std::initializer_list<std::string> parts) {
        std::string text;
        for (const std::string& part : parts) text += part;
        return text;
    };
    const auto one_or_two_digits = [&](unsigned value, bool padded) {
        return padded || value >= 10 ? two_digits(value) : std::string(1, static_cast<char>('0' + value));
    };
    const sys_seconds first = sys_days{year{1969} / January / 1};
    const sys_seconds last = sys_days{year{2068} / December / 31} + hours{24};

    for (int sample = 0; sample < 20000; ++sample) {
        const sys_seconds drawn = first + seconds{random() % static_cast<std::uint64_t>((last - first).count())};
        const bool with_seconds = random() % 3 != 0;
        const sys_seconds moment = with_seconds ? drawn : floor<minutes>(drawn);
        const sys_days day = floor<days>(moment);
        const year_month_day date{day};
        const hh_mm_ss<seconds> time{moment - day};

        const auto year_number = static_cast<unsigned>(static_cast<int>(date.year()));
        const unsigned month = static_cast<unsigned>(date.month());
        const unsigned day_of_month = static_cast<unsigned>(date.day());
        const auto hour = static_cast<unsigned>(time.hours().count());
        const bool padded = random() % 2 != 0;
        const int form = static_cast<int>(random() % 3);
        const bool twelve_hour = form != 2 || random() % 4 == 0;

        std::string clock = join({one_or_two_digits(twelve_hour ? (hour % 12 == 0 ? 12 : hour % 12) : hour, padded),
                                  ":", two_digits(static_cast<unsigned>(time.minutes().count()))});
        if (with_seconds) {
            clock += join({":", two_digits(static_cast<unsigned>(time.seconds().count()))});
            if (random() % 4 == 0) clock += join({".", std::to_string(random() % 1000)});
        }
        if (twelve_hour) {
            clock += join({pick("", " ", "\t", "  "), any_case(hour < 12 ? pick("AM", "A.M.") : pick("PM", "P.M."))});
        }

        std::string text = pick("", " ", "\t");
        const std::string month_name{month_names[month - 1]};
        const std::string year_text = random() % 2 != 0 ? std::to_string(year_number) : two_digits(year_number);
        const auto separator = [&] { return pick("-", "/", ".", " ", "\t "); };
        if (form == 0) {
            text += join({one_or_two_digits(day_of_month, padded), separator(), any_case(month_name), separator(),
                          year_text, pick(" ", "\t", "  "), clock});
        } else if (form == 1) {
            text += join({any_case(month_name), separator(), one_or_two_digits(day_of_month, padded), separator(),
                          year_text, pick(" ", "\t", "  "), clock});
        } else {
            text += join({std::to_string(year_number), "-", two_digits(month), "-", two_digits(day_of_month),
                          pick("T", "t", " "), clock, pick("", "Z", "z", "+02:00", "-0530", "+01")});
        }
        text += pick("", " ", "\r", " remark");

        constexpr sys_days day_zero = year{1899} / December / 30;
        const std::string expected = reference_date_field(static_cast<std::int32_t>((day - day_zero).count()),
                                                          static_cast<std::int32_t>((moment - day).count()));
        const auto field = date_field_for(text);
        if (field != expected)
            FAIL() << '"' << text << "\" gives " << field.value_or("no time stamp") << ", not " << expected;
    }
}

// A day serial, none or doubtful, as plain values.
struct serial_found {
    stamp_verdict verdict = stamp_verdict::none;
    std::int32_t day_number = 0;
    std::int32_t second_of_day = 0;
    bool carried = false;
    bool operator==(const serial_found&) const = default;
};
serial_found found(const day_serial_value& serial) {
    return {stamp_verdict::moment, serial.day_number, serial.second_of_day, serial.carried};
}
serial_found found(const serial_reading& serial) { return serial ? found(*serial) : serial_found{serial.verdict()}; }
serial_found found(const stamp_reading& time) { return time ? found(day_serial(*time)) : serial_found{time.verdict()}; }

// The short way for the receiver's two shapes must give what the general
// reading gives: on every text of those shapes built from the values at the
// edges of each part, and on millions of such texts with bytes changed.
TEST(TimeStamp, TheShortWayReadsAsTheGeneralWay) {
    // The short way may decline any text; what it reads, it reads as the
    // general way does, and it is the answer of decode_time_stamp.
    // The same for the day serial: the short way straight to it, where it
    // answers, gives day_serial of the general reading.
    const auto same = [](const std::string& text) {
        const auto short_way = decode_usual_shape(text);
        const auto general = decode_time_stamp_generally(text);
        const serial_found general_serial = found(general);
        const serial_found short_serial = found(usual_stamp_serial(text));
        return (short_way.verdict() == stamp_verdict::none || short_way == general) &&
               decode_time_stamp(text) == general &&
               (short_serial.verdict == stamp_verdict::none || short_serial == general_serial) &&
               found(stamp_serial(text)) == general_serial;
    };
    // It is taken for the receiver's own stamps.
    for (const char* usual :
         {"05-MAY-09 1:20:30PM", "05-may-09 11:20:30am", "31-DEC-99 12:59:59AM", "00-Jan-00 0:00:00aM"}) {
        EXPECT_TRUE(decode_usual_shape(usual).has_value()) << usual;
        EXPECT_EQ(usual_stamp_serial(usual).has_value(), usual[0] != '0' || usual[1] != '0') << usual;
    }
    std::vector<std::string> shapes;
    for (const char* day : {"00", "01", "09", "28", "31", "32", "99"}) {
        for (const char* month : {"JAN", "may", "Dec", "MAI"}) {
            for (const char* year : {"00", "68", "69", "99"}) {
                for (const char* hour : {"0", "1", "9", "00", "01", "11", "12", "13", "23", "24", "99"}) {
                    for (const char* minutes_seconds : {"00:00", "59:59", "60:60", "99:99"}) {
                        for (const char* half : {"AM", "PM", "am", "pM", "XM", "AX", "A."}) {
                            // cppcheck-suppress useStlAlgorithm
                            shapes.push_back(std::string{day} + "-" + month + "-" + year + " " + hour + ":" +
                                             minutes_seconds + half);
                        }
                    }
                }
            }
        }
    }
    for (const std::string& shape : shapes) {
        for (const char* after : {"", " ", "\t", "\r", ".", "x", "0", ",", " remark", " AM", " (pm)", " noon",
                                  " midnight", " I am here", " 30"}) {
            const std::string text = shape + after;
            ASSERT_TRUE(same(text)) << '"' << text << '"';
        }
    }
    std::mt19937_64 random{19};
    const std::string bytes = "0123456789-: \t\r.APMapmxz/()\xff";
    for (int sample = 0; sample < 2'000'000; ++sample) {
        std::string text = shapes[random() % shapes.size()];
        for (std::uint64_t changes = 1 + random() % 3; changes > 0; --changes) {
            const std::size_t at = random() % (text.size() + 1);
            const char byte = bytes[random() % bytes.size()];
            switch (random() % 3) {
                case 0:
                    if (at < text.size()) text[at] = byte;
                    break;
                case 1:
                    text.insert(at, 1, byte);
                    break;
                default:
                    if (at < text.size()) text.erase(at, 1);
            }
        }
        ASSERT_TRUE(same(text)) << '"' << text << '"';
    }
}

// A moment's day, before 1970 too, and a day serial's moment.
TEST(DaySerial, CountsMomentsInSecondsEitherSideOf1970) {
    EXPECT_EQ(day_of(0), 0);
    EXPECT_EQ(day_of(86399), 0);
    EXPECT_EQ(day_of(86400), 1);
    EXPECT_EQ(day_of(-1), -1);
    EXPECT_EQ(day_of(-86400), -1);
    EXPECT_EQ(day_of(-86401), -2);
    EXPECT_EQ(seconds_since_1970(25569, 0), 0);
    EXPECT_EQ(seconds_since_1970(39938, 48030), 1241529630);  // 2009-05-05 13:20:30 UTC
    EXPECT_EQ(seconds_since_1970(0, 0), -2209161600);         // 1899-12-30, the serial's day 0
    EXPECT_EQ(seconds_since_1970(-415, 18000), -2244999600);  // 1898-11-10 05:00:00 UTC
    EXPECT_EQ(seconds_since_1970(99999, 86399), 6430838399);  // 2173-10-13 23:59:59 UTC
}

// The calendar arithmetic against std::chrono, for every day of the years a
// four-digit year can name.
TEST(DaySerial, CountsEveryDayAsTheCalendarDoes) {
    using namespace std::chrono;
    constexpr sys_days day_zero = year{1899} / December / 30;
    for (sys_days day = year{1} / January / 1; day <= year{9999} / December / 31; day += days{1}) {
        const year_month_day date{day};
        const stamp_time time{static_cast<int>(date.year()),
                              static_cast<int>(static_cast<unsigned>(date.month())) - 1,
                              static_cast<int>(static_cast<unsigned>(date.day())),
                              23,
                              59,
                              59};
        const day_serial_value serial = day_serial(time);
        ASSERT_EQ(serial.day_number, (day - day_zero).count()) << static_cast<int>(date.year()) << ' ' << time.month;
        ASSERT_EQ(serial.second_of_day, 86399);
    }
}

// The usual stamp's date, every day of every month that two digits of a
// year name and the day before and after each month, against std::chrono:
// a day of the month is its serial, any other none (the general way carries it).
TEST(DaySerial, ReadsEveryUsualDateAsTheCalendarDoes) {
    using namespace std::chrono;
    constexpr sys_days day_zero = year{1899} / December / 30;
    constexpr std::array<const char*, 12> names{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (int digits = 0; digits < 100; ++digits) {
        const year stated{digits < 69 ? 2000 + digits : 1900 + digits};
        for (unsigned month = 1; month <= 12; ++month) {
            for (unsigned day = 0; day <= 32; ++day) {
                std::array<char, 32> text{};
                std::snprintf(text.data(), text.size(), "%02u-%s-%02d 1:02:03PM", day, names[month - 1], digits);
                const serial_reading serial = usual_stamp_serial(text.data());
                const year_month_day date{stated, std::chrono::month{month}, std::chrono::day{day}};
                if (!date.ok()) {
                    ASSERT_FALSE(serial.has_value()) << text.data();
                    continue;
                }
                ASSERT_TRUE(serial.has_value()) << text.data();
                ASSERT_EQ(serial->day_number, (sys_days{date} - day_zero).count()) << text.data();
                ASSERT_EQ(serial->second_of_day, 13 * 3600 + 2 * 60 + 3) << text.data();
            }
        }
    }
}

// The field is written from whole seconds by integer arithmetic: every second
// of the day must give the text of its fraction.
TEST(DateField, FromSecondsIsTheTextOfTheFraction) {
    for (const std::int32_t day_number : {39938, 5, -2, 9999, 10000, 99999, 100000, 123456}) {
        for (std::int32_t second = 0; second < 86400; ++second) {
            const std::string written = written_date_field(day_number, second);
            if (written != reference_date_field(day_number, second)) {
                FAIL() << day_number << " day, second " << second << ": " << written;
            }
        }
    }
    EXPECT_EQ(written_date_field(39938, 1), "39938.0000116");  // rounded up
    EXPECT_EQ(written_date_field(5, 43200), "    5.5000000");
    EXPECT_EQ(written_date_field(123456, 0), "123456.0000000");
}

TEST(DateField, UsesAPointWhateverTheLocale) {
    struct comma_point : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new comma_point));
    const std::string field = written_date_field(39938, 43200);
    std::locale::global(previous);
    EXPECT_EQ(field, "39938.5000000");
}

}  // namespace
}  // namespace tavrik
