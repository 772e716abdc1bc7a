#pragma once
// Withdrawing consent: everything the game forgets about the player's choices when they withdraw
// it from the privacy settings. This is the one place a withdrawal's steps live; a new record the
// game keeps about the player (an id, an answer) adds the step that forgets it here.
namespace engine {
class Runtime;
}

/// Forgets the player's consent: "ConsentAd" back to 0 (the first-run consent screen asks again
/// at the next launch), and the consent SDK's stored answer and status (where consent is required
/// its form asks again), and the analytics install id (a new one from now on: rows after it cannot
/// be joined to those before). Takes effect at the next launch; nothing changes on screen.
void withdrawConsent(engine::Runtime& runtime);
