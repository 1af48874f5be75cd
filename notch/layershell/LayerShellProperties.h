// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// How the app talks to the layer-shell plugin: dynamic properties of the QWindow, so the app needs
// nothing of Qt's private interfaces.
namespace LayerShellProperties {
// Set (to the layer surface's namespace) before the window is shown: this window becomes the layer
// surface; all others stay ordinary windows and popups.
inline constexpr const char* layerSurface = "_tavrin_layer_surface";
// "on-demand": the surface takes the keyboard when clicked; anything else: never.
inline constexpr const char* keyboard = "_tavrin_keyboard";
inline constexpr const char* keyboardOnDemand = "on-demand";
inline constexpr const char* keyboardNone = "none";
} // namespace LayerShellProperties
