#pragma once
// Registers the menu stylers and their appearance parts with the property registry (their
// published properties in declaration order, with their stream defaults). May run more than
// once. UI thread, at start-up.
void RegisterVodMenusClasses();
