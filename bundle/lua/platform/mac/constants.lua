-- What the menu and the play screen share: the world's size, colours,
-- resources and the theme whose high score the game keeps.

local constants = {}

constants.world = v2f(300, 400)
constants.theme = 'gildmark'
constants.font = 'font://HelveticaNeue'
constants.music = 'music://theme.wav'
constants.hit_sound = 'sounds://hit.wav'

constants.colors = {
  background = {0.05, 0.06, 0.15},
  title = {1.0, 0.85, 0.3},
  text = {1.0, 1.0, 1.0},
  play = {0.3, 0.8, 0.4},
  fullscreen = {0.3, 0.55, 0.95},
  quit = {0.9, 0.3, 0.3},
}

function constants.color(name, alpha)
  local c = constants.colors[name]
  return colorf(c[1], c[2], c[3], alpha or 1)
end

-- An orthographic camera over the whole world, spawned under `owner`; the
-- application sets its viewport to the view's size before every frame.
function constants.camera(owner)
  local cam = owner:spawn(OrthographicCamera())
  cam.world_size = constants.world
  cam.viewport_size = constants.world
  cam.clipping_planes = v2f(-10, 10)
  return cam
end

-- A text label under `owner` at (x, y).
function constants.label(owner, text, x, y, size, color)
  local label = owner:spawn(Label(), SpawnInfo(v3f(x, y, 2)))
  label.format = TextFormat(constants.font, size, color or constants.color('text'))
  label.text = text
  return label
end

-- Whether a key event's character (a number) is the letter `letter`, in
-- either case.
function constants.isLetter(char, letter)
  return char == string.byte(letter) or char == string.byte(string.upper(letter))
end

-- The key events of `events` as (keycode, character) pairs of presses.
function constants.keyPresses(events)
  local presses = {}
  for e in events.all do
    local key = KeyEvent.exact_cast(e)
    if key and key.type == KeyEvent.KeyDown then
      presses[#presses + 1] = {key.keycode, key.value}
      key.eaten = true
    end
  end
  return presses
end

return constants
