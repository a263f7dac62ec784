// The Windows host (win_message_box).
