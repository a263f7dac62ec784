// The Windows host (win_machine).
