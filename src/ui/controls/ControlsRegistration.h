#pragma once
// Registers the styled controls of this library with the property registry (their
// published properties in declaration order, with their defaults). May run more than once.
// UI thread, at start-up.
void RegisterUiControlsClasses();
