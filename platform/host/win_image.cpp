// The Windows host (win_image).
