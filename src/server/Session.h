#pragma once
// What the service knows of the client on one connection: its sign-in, what it is looking
// for, its match, and its standing against the limits.

#include <chrono>
#include <cstdint>
#include <string>

#include "server/TokenBucket.h"

namespace server {

/// Per-connection state of the game network (touched only by the service's thread).
struct Session {
    using Time = std::chrono::steady_clock::time_point;

    std::string source;           // the client's source for per-address limits
    std::string network;          // the wider network of that source
    std::string subscriber;       // its IPv6 /48, whose sources' failures count together too
    std::string nonce;            // this connection's sign-in nonce
    std::string refusal;          // said after the TLS handshake, then the connection closes
    std::string keyId;            // the id of the key whose signature it proved; strikes bar it
    bool signingIn = false;       // a sign-in is being checked or stored, or waits its check
    bool checkDue = false;        // its sign-in from a barred source has had its turn
    std::string parkedAs;         // the bar it waits under to start, holding no slot; empty once started
    bool signedIn = false;
    std::string id, alias;        // the player, once signed in
    bool finished = false;        // the player has finished a match before
    bool veteran = false;         // ... against a player of another network: a kept slot is its
    bool registered = false;      // the player's key was registered by this sign-in
    bool photoDue = false;        // the next line may be the photo (the first after sign-in)
    bool spoke = false;           // a line came from the client
    enum class Seek { None, Random, Inviting } seek = Seek::None;
    std::string invite;           // the invitation this player sent and waits on
    std::string invited;          // the player it invited last (whose alias it may read)
    std::uint64_t ticket = 0;     // the current random search, for its place in the queue
    std::string match;            // the current match
    int matchSent = 0;            // match messages sent in it
    bool played = false;          // has been in a match since its last score report
    int strikes = 0;              // refused requests that the game never sends
    int pingsOwed = 0;            // pings sent and not yet answered (a pong for each is free)
    std::uint32_t logged = 0;     // kinds of refusal already logged (one bit each)
    TokenBucket requests;         // request rate
    Time opened{}, started{}, lastInput{}, lastPing{};
    std::size_t pendingWrites = 0;  // storage jobs waiting for their result
    Time waitingSince{};            // when the oldest of them was posted
    std::chrono::steady_clock::duration waited{};  // time spent waiting on them, in all
    bool held = false;              // reading held for pendingWrites
};

}  // namespace server
