// The Windows host (win_text).
