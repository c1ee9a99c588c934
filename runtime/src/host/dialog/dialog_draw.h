// One frame of the question dialog: the dimmed game picture, the panel (plain or the game's dialog picture), the
// title, the text lines and the two buttons with the selected one marked.
#pragma once

#include <string_view>
#include <vector>

#include "host/dialog/dialog_layout.h"
#include "host/dialog/dialog_ops.h"

namespace recomp {

struct DialogLabels {
    std::string_view first, second;
};

// processor: the window's own renderer, which shows the game's last picture under the dialog and presents;
// otherwise the renderer draws the overlay that OpenGL composites over the picture. picture_texture: the style's
// picture could be made into a texture.
std::vector<DialogOp> dialog_draw_ops(const DialogLayout& layout, DialogLabels labels, int selection,
                                      const GameDialogStyle* style, bool processor, bool picture_texture);

void draw_dialog(const VideoState& video, const DialogLayout& layout, DialogLabels labels, int selection,
                 const GameDialogStyle* style, SDL_Texture* picture_texture);

}  // namespace recomp
