-- The sprite scene of bench/sprites_bench drawn by the peer engine: N 32 x 32
-- sprites of one texture (bench/sprites/textures/ring.png) at random places,
-- each moving, bouncing and turning, one draw call per sprite (the peer
-- batches them itself). Arguments: N, warm-up seconds, measured seconds.
-- Prints "fps <value>" and quits.

local count, warmup, seconds = 1000, 1, 4
local half_w, half_h, half_size = 400, 300, 16
local image
local px, py, vx, vy, angle, spin = {}, {}, {}, {}, {}, {}
local clock, frames, started = 0, 0, nil

function love.load(arg)
  count = tonumber(arg[1]) or count
  warmup = tonumber(arg[2]) or warmup
  seconds = tonumber(arg[3]) or seconds
  image = love.graphics.newImage('ring.png')
  math.randomseed(7)
  for i = 1, count do
    px[i] = (math.random() * 2 - 1) * (half_w - half_size)
    py[i] = (math.random() * 2 - 1) * (half_h - half_size)
    vx[i] = (math.random() * 2 - 1) * 200
    vy[i] = (math.random() * 2 - 1) * 200
    angle[i] = 0
    spin[i] = 30 + math.random() * 150
  end
end

function love.update(dt)
  local lx, hx, ly, hy = -half_w + half_size, half_w - half_size, -half_h + half_size, half_h - half_size
  for i = 1, count do
    local x, y = px[i] + vx[i] * dt, py[i] + vy[i] * dt
    if x < lx or x > hx then vx[i] = -vx[i]; x = math.max(lx, math.min(hx, x)) end
    if y < ly or y > hy then vy[i] = -vy[i]; y = math.max(ly, math.min(hy, y)) end
    px[i], py[i] = x, y
    angle[i] = (angle[i] + spin[i] * dt) % 360
  end
  local now = love.timer.getTime()
  if not started then started = now end
  if now - started >= warmup then
    if frames == 0 then clock = now end
    frames = frames + 1
    if now - clock >= seconds then
      print(string.format('fps %.2f', (frames - 1) / (now - clock)))
      love.event.quit()
    end
  end
end

function love.draw()
  love.graphics.clear(0.1, 0.1, 0.15, 1)
  for i = 1, count do
    love.graphics.draw(image, px[i] + half_w, half_h - py[i], math.rad(angle[i]), 1, 1, 16, 16)
  end
end
