-- Colours of the playfield, by name.

local palette = {
  background = {0.06, 0.07, 0.16},
  red = {1.0, 0.35, 0.3},
  green = {0.35, 0.9, 0.45},
  gold = {1.0, 0.8, 0.25},
  violet = {0.65, 0.45, 1.0},
  cyan = {0.3, 0.85, 1.0},
}

-- The colour `name` as a colorf, opaque unless `alpha` is given.
function palette.color(name, alpha)
  local c = palette[name]
  return colorf(c[1], c[2], c[3], alpha or 1)
end

return palette
