// Settings and counters of the simulated relay.
#pragma once

#include <array>
#include <set>

struct SimOptions {
    int address = 1;               // 0 answers every address
    int baud = 9600;               // applied to the line; with wireTime also paces bytes
    bool wireTime = false;         // wait the request's own wire time, then pace each reply byte at 11 bits
    bool matchBaud = false;        // on a pseudo-terminal: requests sent at another speed go unanswered
    int replyDelayMs = 0;          // extra delay before answering
    unsigned seed = 1;             // state/analog dynamics and fault injection are deterministic for a seed
    double dropProbability = 0;    // no reply
    double corruptProbability = 0; // flip one bit of a reply
    int splitMs = 0;               // pause of this many ms in the middle of each reply (0 = none)
    std::set<int> mutedParameters; // parameter numbers whose 0x03/0x10 requests never answer
    long silentAfter = -1;         // stop answering after this many replies (-1 = never)
    long tcpDropAfter = -1;        // over TCP: close the connection in the middle of this reply (once; -1 = never)
};

struct SimStats {
    std::array<long, 256> requests{}; // CRC-correct requests addressed to the relay, by function code
    long replies = 0;                 // replies written to the line (exceptions included)
    long exceptions = 0;              // exception replies among them
    long dropped = 0;                 // replies withheld by the drop fault
    long corrupted = 0;               // replies sent with one bit flipped
    long crcErrors = 0;               // requests with a wrong CRC (never answered)
    long incomplete = 0;              // requests cut short by silence or too long to hold
    long otherAddress = 0;            // requests for another slave
    long muted = 0;                   // requests left unanswered because of a muted parameter
    long silenced = 0;                // requests left unanswered while silent
    long broadcasts = 0;              // requests to address 0 (executed, never answered)

    long requestCount(int function) const { return requests[static_cast<unsigned>(function) & 0xFFu]; }
};
