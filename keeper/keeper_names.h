// The two events through which copies of the list keeper talk to each other. Nothing but
// the keeper (and the tests that watch it) uses them.
#pragma once

/// Created by the launcher; its existence tells the copy it starts that it is the resident
/// one, which signals it once it holds the lists.
inline constexpr const char LaunchEventName[] = "AnkrenLaunchEvent";
/// Created by the resident copy; its existence means "loaded", signalling it unloads.
inline constexpr const char SentinelEventName[] = "AnkrenSentinelEvent";
