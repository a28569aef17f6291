#pragma once
// What the kiosk's result panel shows after a swipe: green for a new sign, amber for a repeat,
// red for a refusal; the name chooser when a typed tail is shared. It clears itself after a few
// seconds, so the next person starts from the prompt, and a refusal replaces the previous
// person's success at once.

#include <QString>

struct SignResult {
    enum class Tone { None, Stored, Repeat, Refused, Choose };
    Tone tone = Tone::None;
    QString title;  // large line: the person and the kind, or the refusal's text
    QString detail; // second line: masked ID tail, time, kind and course, or what to do now

    bool shown() const { return tone != Tone::None; }
};
