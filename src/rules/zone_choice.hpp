#pragma once

// The zone a run's clock times are read in, as the command's --zone and
// the page's Zone field take it: one rule for both.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "rules/messages.hpp"
#include "timestamp/zones.hpp"

namespace tavrik {

// What this computer's system says of its zone, as the operating system's
// layer finds it; choose_zone decides what it stands for, the same way on
// every system. Never a guess: where the system's own programs keep a zone
// that cannot be told, or keep UTC for want of one, it is an error.
struct local_zone {
    enum class kind {
        name,          // `text` names the zone: a tz name (TZ, the link /etc/localtime) or Windows' key name
        rule,          // `text` is TZ's POSIX rule, taken where it is exact
        file,          // `bytes` are the zone file the system reads (TZ a path, /etc/localtime a copy), `text`
                       // the tz name its path gives, if any; `hint` /etc/timezone's name, checked against them
        leap_seconds,  // `text` is a zone of tz's right/ folder, whose clock counts leap seconds
        none,          // the system's programs keep UTC for want of a zone: `text` says why
    };
    kind what = kind::none;
    std::string text;
    std::string source;  // where it was found, as -v names it: "TZ", "/etc/localtime"
    std::string bytes;
    std::string hint;
};

// The name Windows' zone setting stands for: its key name ("W. Europe
// Standard Time"), with "_dstoff" as tzutil /g writes it where its daylight
// saving is turned off (DynamicDaylightTimeDisabled), which --zone refuses.
std::string windows_zone_key(std::string_view key_name, bool daylight_saving_off);

// A zone, or the error that says why the name given names none.
struct zone_choice {
    std::optional<time_zone> zone;
    std::string error;
    std::string local_line;  // for local, the line -v shows: which zone it stands for and where it was found
};

// The zone `given` names (UTF-8, as typed; `shown`: as the error quotes
// it): a tz name, an older one it keeps, a Windows zone's name, or `local`,
// for which `this_computers_zone` is asked (local_zone). A name it does not know says
// which it knows that come closest; a Windows zone with its daylight saving
// turned off is refused, named or this computer's.
zone_choice choose_zone(std::string_view given, std::string_view shown,
                        const std::function<local_zone()>& this_computers_zone,
                        zone_asker asker = zone_asker::command_line);

}  // namespace tavrik
