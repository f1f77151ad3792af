-- Builds a session: one stereo track carrying the plug-in, set up as the setup file says, saved.
-- Arguments: session folder, session name, setup file (a Lua file defining 'parameters', a list
-- of {index, normalised value}, and 'automation', a list of {index, sample, normalised value};
-- 'deactivated = true' leaves the plug-in inserted but switched off; 'pluginName' inserts another
-- VST3 plug-in instead; 'lv2 = true' inserts the LV2 plug-in, whose parameters are set from
-- 'properties', a list of {parameter ID, value in its unit}, and automated from
-- 'propertyAutomation', a list of {parameter ID, sample, value}).
local folder, name, setup = arg[1], arg[2], arg[3]
dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "cycles.lua")
dofile(setup)

local session = create_session(folder, name, 48000)
assert(session, "could not create a session")
local track = session:new_audio_track(2, 2, nil, 1, "Zunbel", ARDOUR.PresentationInfo.max_order,
                                      ARDOUR.TrackMode.Normal, true):front()
assert(track, "could not add a track")

-- Automation in audio time, so events sit on exact samples.
local pluginName = pluginName or (lv2 and lv2Uri) or "Kestrune Zunbel"
local pluginType = lv2 and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
local plugin = ARDOUR.LuaAPI.new_plugin_with_time_domain(session, pluginName, pluginType,
                                                         Temporal.TimeDomain.AudioTime, "")
assert(not plugin:isnil(), "Ardour has no plug-in called " .. pluginName)
assert(track:add_processor_by_index(plugin, 0, nil, true), "could not insert the plug-in")

for _, p in ipairs(parameters) do
  assert(ARDOUR.LuaAPI.set_processor_param(plugin, p[1], p[2]), "could not set parameter " .. p[1])
end

for _, a in ipairs(automation) do
  local index, sample, value = a[1], a[2], a[3]
  local list = ARDOUR.LuaAPI.plugin_automation(plugin, index)
  list:set_interpolation(Evoral.InterpolationStyle.Discrete)
  list:add(Temporal.timepos_t(0), ARDOUR.LuaAPI.get_processor_param(plugin, index, true), false, false)
  list:add(Temporal.timepos_t(sample), value, false, false)
  local control = plugin:to_automatable():automation_control(
      Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, index), false)
  control:set_automation_state(ARDOUR.AutoState.Play)
end

-- An LV2 parameter is one of the plug-in's properties to Ardour, a control named after its URI.
local function propertyControl(id)
  local automatable = plugin:to_automatable()
  for _, p in ipairs(automatable:all_automatable_params():table()) do
    local control = automatable:automation_control(p, false)
    if not control:isnil() and control:name() == "property-" .. pluginName .. ":" .. id then
      return control
    end
  end
  error("Ardour shows no property " .. id)
end

for _, p in ipairs(properties or {}) do
  propertyControl(p[1]):set_value(p[2], PBD.GroupControlDisposition.NoGroup)
end

for _, a in ipairs(propertyAutomation or {}) do
  local control = propertyControl(a[1])
  local list = control:alist()
  list:set_interpolation(Evoral.InterpolationStyle.Discrete)
  list:add(Temporal.timepos_t(0), control:get_value(), false, false)
  list:add(Temporal.timepos_t(a[2]), a[3], false, false)
  control:set_automation_state(ARDOUR.AutoState.Play)
end

-- Ardour saves the plug-in's state as the plug-in holds it, and a value set above reaches the
-- plug-in with the next process cycle: saved sooner, the session would hold the new values as
-- Ardour's and the old ones in the plug-in's state, and on loading the old ones could win.
assert(waitForCycles(session, 4, 10), "the engine ran no process cycle")

if deactivated then
  plugin:deactivate()
end

-- Ardour connects a new track to the master bus by itself, but not always before the session is
-- saved; connected here, every saved session plays the track through the master bus.
for c = 0, 1 do
  track:output():connect(track:output():audio(c), session:master_out():input():audio(c):name(), nil)
end

session:save_state("", false, false, false, false, false)
-- Marked before closing: Ardour 7.3 sometimes crashes while closing or shutting down. The
-- script's references into the session go first, so that none outlives it.
print("zunbel-daw: done")
io.stdout:flush()
track, plugin = nil, nil
collectgarbage()
close_session()
