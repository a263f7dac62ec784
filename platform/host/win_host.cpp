// The Windows host (win_host).
