-- Never ends, as a hung Ardour does not. Its argument, unused, names the run among the machine's
-- processes.
print("zunbel-daw: hanging")
io.stdout:flush()
while true do
  ARDOUR.LuaAPI.usleep(100000)
end
