#pragma once
// Standard MIDI File writer: tracks of timed events, encoded as format 0 (one track) or
// format 1 (several). Header-only so the tests can check the bytes directly.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace midi {

// Variable-length quantity: 7 bits a byte, most significant first, high bit set on all
// bytes but the last. Delta times above 0x0FFFFFFF cannot be written and are clamped.
inline std::string EncodeVlq(uint32_t value)
{
    value = std::min<uint32_t>(value, 0x0FFFFFFF);
    std::string bytes(1, static_cast<char>(value & 0x7F));
    while (value >>= 7)
        bytes.insert(bytes.begin(), static_cast<char>((value & 0x7F) | 0x80));
    return bytes;
}

struct Event {
    uint32_t tick = 0;
    int order = 0;          // at one tick: meta first, then program changes, note-offs, note-ons
    std::string bytes;      // status byte and data, or FF type len data for meta events
};

class Track {
public:
    void tempo(uint32_t tick, uint32_t microsecondsPerQuarter)
    {
        std::string b = "\xFF\x51\x03";
        b.push_back(static_cast<char>((microsecondsPerQuarter >> 16) & 0xFF));
        b.push_back(static_cast<char>((microsecondsPerQuarter >> 8) & 0xFF));
        b.push_back(static_cast<char>(microsecondsPerQuarter & 0xFF));
        add(tick, 0, b);
    }
    void name(const std::string& text)
    {
        std::string b = "\xFF\x03";
        b += EncodeVlq(static_cast<uint32_t>(text.size()));
        b += text;
        add(0, 0, b);
    }
    void program(uint32_t tick, int channel, int instrument)
    {
        add(tick, 1, {static_cast<char>(0xC0 | (channel & 0x0F)), static_cast<char>(instrument & 0x7F)});
    }
    void controller(uint32_t tick, int channel, int number, int value)
    {
        add(tick, 1, {static_cast<char>(0xB0 | (channel & 0x0F)), static_cast<char>(number & 0x7F),
                      static_cast<char>(value & 0x7F)});
    }
    // A note of at least one tick; zero-length notes would be switched off before they sound.
    void note(uint32_t start, uint32_t length, int channel, int key, int velocity)
    {
        if (key < 0 || key > 127)
            return;
        length = std::max<uint32_t>(length, 1);
        add(start, 3, {static_cast<char>(0x90 | (channel & 0x0F)), static_cast<char>(key),
                       static_cast<char>(std::clamp(velocity, 1, 127))});
        // Note-off as note-on with velocity 0 is also legal; an explicit 0x80 is plainer to read.
        add(start + length, 2, {static_cast<char>(0x80 | (channel & 0x0F)), static_cast<char>(key), 0});
    }
    uint32_t endTick() const
    {
        uint32_t end = 0;
        for (const Event& e : events_)
            end = std::max(end, e.tick);
        return end;
    }
    // The chunk body: events in time order, a note-off before a note-on at the same tick so a
    // repeated key is struck again instead of being cut off, then End of Track.
    std::string encode() const
    {
        std::vector<Event> sorted = events_;
        std::stable_sort(sorted.begin(), sorted.end(), [](const Event& a, const Event& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        std::string body;
        uint32_t last = 0;
        for (const Event& e : sorted) {
            body += EncodeVlq(e.tick - last);
            body += e.bytes;
            last = e.tick;
        }
        body += EncodeVlq(0);
        body += std::string("\xFF\x2F\x00", 3);
        return body;
    }

private:
    void add(uint32_t tick, int order, std::string bytes) { events_.push_back({tick, order, std::move(bytes)}); }
    std::vector<Event> events_;
};

inline void PutBE(std::string& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline std::string EncodeMidiFile(const std::vector<Track>& tracks, int ticksPerQuarter)
{
    std::string out = "MThd";
    PutBE(out, 6, 4);
    PutBE(out, tracks.size() == 1 ? 0 : 1, 2);
    PutBE(out, static_cast<uint32_t>(tracks.size()), 2);
    PutBE(out, static_cast<uint32_t>(ticksPerQuarter), 2);
    for (const Track& t : tracks) {
        const std::string body = t.encode();
        out += "MTrk";
        PutBE(out, static_cast<uint32_t>(body.size()), 4);
        out += body;
    }
    return out;
}

}  // namespace midi
