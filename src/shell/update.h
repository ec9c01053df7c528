// One frame of the window: the worker's messages, the logo texture, the
// style and the drawing. Window thread only.
#pragma once

#include <functional>
#include <optional>

#include "shell/app.h"
#include "shell/logo.h"

namespace kavro {

// Registers a decoded picture with the renderer (linear filtering, clamped,
// no mipmaps) and returns its handle; no result when it cannot.
using TextureUploader = std::function<std::optional<TextureHandle>(const RgbaImage&)>;

// Takes every message queued by the worker without waiting and applies them
// in order: Progress sets the status and fraction; Finished moves to Finish
// (report lines) or Failed (classified failure) and drops the channel.
void apply_worker_events(InstallerApp& app);

// Whether the window must redraw continuously (a job runs).
bool needs_continuous_redraw(const InstallerApp& app);

// The whole frame: window handle, logo texture (decoded and uploaded once;
// retried next frame on failure), worker messages, style, frame drawing.
// Must be called between the toolkit's NewFrame and Render.
void update(InstallerApp& app, UiContext& ui, const TextureUploader& upload);

}  // namespace kavro
