-- The peer engine's side of bench/sprites_bench: an 800 x 600 window, no vsync.
function love.conf(t)
  t.identity = 'sprites_peer'
  t.window.title = 'sprites peer'
  t.window.width = 800
  t.window.height = 600
  t.window.vsync = 0
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
  t.modules.physics = false
end
