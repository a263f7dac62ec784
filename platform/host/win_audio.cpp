// The Windows host (win_audio).
