-- The sprite scene of bench/sprites_bench drawn by the peer engine: N 32 x 32
-- sprites of one texture (bench/sprites/textures/ring.png) at random places,
-- each moving, bouncing and turning, one draw call per sprite (the peer
-- batches them itself). Arguments: N, warm-up seconds, measured seconds.
-- Prints "fps <value> main <ms>" and quits: frames per second and the
-- processor time of the main thread (which runs the update, the drawing and
-- the driver's calls) per frame in milliseconds, as our benchmarks report
-- theirs ("main -" when the thread's clock cannot be read).

local count, warmup, seconds = 1000, 1, 4
local half_w, half_h, half_size = 400, 300, 16
local image
local px, py, vx, vy, angle, spin = {}, {}, {}, {}, {}, {}
local clock, frames, started = 0, 0, nil

-- The main thread's processor time in seconds: clock_gettime through the
-- FFI of LuaJIT, else the thread's line in /proc (10 ms steps); nil when
-- neither is there.
local thread_seconds
do
  local ok, ffi = pcall(require, 'ffi')
  if ok then
    ffi.cdef('struct zv_timespec { long tv_sec; long tv_nsec; };' ..
             'int clock_gettime(int clock, struct zv_timespec* ts);')
    local ts = ffi.new('struct zv_timespec')
    thread_seconds = function()
      ffi.C.clock_gettime(3, ts) -- CLOCK_THREAD_CPUTIME_ID
      return tonumber(ts.tv_sec) + tonumber(ts.tv_nsec) * 1e-9
    end
  else
    thread_seconds = function()
      local f = io.open('/proc/thread-self/stat')
      if not f then return nil end
      local line = f:read('*l')
      f:close()
      local fields = {}
      for field in line:gsub('^.*%) ', ''):gmatch('%S+') do fields[#fields + 1] = field end
      return (tonumber(fields[12]) + tonumber(fields[13])) / 100
    end
  end
end
local thread_clock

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
    if frames == 0 then clock, thread_clock = now, thread_seconds() end
    frames = frames + 1
    if now - clock >= seconds then
      local main = '-'
      local spent = thread_seconds()
      if spent and thread_clock then main = string.format('%.2f', 1e3 * (spent - thread_clock) / (frames - 1)) end
      print(string.format('fps %.2f main %s', (frames - 1) / (now - clock), main))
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
