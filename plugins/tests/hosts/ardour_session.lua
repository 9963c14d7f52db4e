-- SPDX-License-Identifier: MIT
-- SPDX-FileCopyrightText: 2026 the Quenzel developers
-- Makes an Ardour session on the Dummy backend, as a user would with the
-- GUI: a stereo track records two seconds of the backend's white noise
-- (the dry signal, kept as the take's files), then gets the stereo plugin
-- inserted, its corner frequency set to 2500 Hz, and its transition width
-- automated from 2000 Hz to 200 Hz at 1 s (latency 24 -> 240 frames).
-- Writes the values Ardour gives the plugin's frequency controls at
-- insertion into DIR.controls.
--   ardour7-lua ardour_session.lua DIR NAME lv2|vst3
local dir, name, format = arg[1], arg[2], arg[3]
local rate = 48000

ARDOUR.config():set_hide_dummy_backend(false)
assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no Dummy backend")
AudioEngine:set_device_name("Uniform White Noise")
AudioEngine:set_sample_rate(rate)
AudioEngine:set_buffer_size(512)
assert(AudioEngine:start(false) == 0, "the Dummy backend does not start")
assert(create_session(dir, name, rate), "no session")

local tracks = Session:new_audio_track(2, 2, nil, 1, "dry", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true)
local track = tracks:front()
-- The take, unfaded, straight to the master bus.
Session:cfg():set_use_region_fades(false)
track:panner_shell():set_bypassed(true)
track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
Session:maybe_enable_record(false)
Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
sleep(2)
Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
sleep(1)
track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)

local plugin, df_parameter
if format == "lv2" then
  plugin = ARDOUR.LuaAPI.new_plugin(Session, "urn:quenzel:lv2:stereo", ARDOUR.PluginType.LV2, "")
  df_parameter = 8 -- the port index
else
  plugin = ARDOUR.LuaAPI.new_plugin(Session, "Quenzel FIR filter (stereo)", ARDOUR.PluginType.VST3, "")
  df_parameter = 4 -- the parameter id
end
assert(not plugin:isnil(), "Ardour does not find the " .. format .. " plugin")
assert(track:add_processor_by_index(plugin, 0, nil, true) == 0, "the plugin is not inserted")
-- Into a file of their own: Ardour's threads print into the middle of our lines.
local controls = assert(io.open(dir .. ".controls", "w"))
for _, k in ipairs({2, 3, 4}) do
  controls:write(string.format("control %d = %.9g\n", k, ARDOUR.LuaAPI.get_processor_param(plugin, k)))
end
controls:close()
-- A value away from its default, which only the plugin's saved state (or
-- Ardour's record of it) brings back when ardour7-export loads the session.
assert(ARDOUR.LuaAPI.set_processor_param(plugin, 2, 2500), "fc1 cannot be set")

local list, events = ARDOUR.LuaAPI.plugin_automation(plugin, 4)
assert(not list:isnil(), "no automation for df")
events:set_interpolation(Evoral.InterpolationStyle.Discrete)
events:add(Temporal.timepos_t(0), 2000, false, false)
events:add(Temporal.timepos_t(rate), 200, false, false)
plugin:to_automatable():automation_control(
  Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, df_parameter), false)
  :set_automation_state(ARDOUR.AutoState.Play)

Session:save_state("", false, false, false, false, false)
close_session()
print("session saved")
