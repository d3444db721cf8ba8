-- Run by Ardour's headless Lua interpreter in the user's home, beside a copy of
-- tests/lv2/ardour/session-export.lua, with the test signal script and the
-- export preset of tests/lv2/ardour in Ardour's configuration and no plug-ins of
-- the user's own. Makes a session with one
-- stereo track playing the test signal, exports it once as it is and then once
-- through each format of the installed plug-in at its defaults, into
-- ~/exports/unprocessed, ~/exports/lv2 and ~/exports/vst3. Prints the file each
-- plug-in was loaded from.

local home = os.getenv ("HOME")
local preset_id = "6a0c3e2e-5b1f-4c1e-9f57-0d5e7c3a9b21" -- in float-wav.preset
local length = 96000

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:start (false)
assert (create_session (home .. "/session", "sumfloor", 48000), "cannot create a session")

local track = Session:new_audio_track (2, 2, nil, 1, "Signal", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true, false):front ()
local signal = ARDOUR.LuaAPI.new_luaproc (Session, "Sumfloor Test Signal")
assert (not signal:isnil (), "the test signal script is not installed")
track:add_processor_by_index (signal, 0, nil, true)

local here = debug.getinfo (1, "S").source:match ("^@(.*/)")
local export = dofile (here .. "session-export.lua") (home .. "/exports", preset_id, length)

export ("unprocessed")

local formats = {
	{ folder = "lv2", id = "https://quintmere.com/plugins/sumfloor", type = ARDOUR.PluginType.LV2 },
	{ folder = "vst3", id = "Sumfloor", type = ARDOUR.PluginType.VST3 },
}

for _, format in ipairs (formats) do
	for info in ARDOUR.LuaAPI.list_plugins ():iter () do
		if info.type == format.type and (info.unique_id == format.id or info.name == format.id) then
			print ("found", format.folder, info.path)
		end
	end

	local plugin = ARDOUR.LuaAPI.new_plugin (Session, format.id, format.type, "")
	assert (not plugin:isnil (), "no " .. format.folder .. " plug-in " .. format.id)
	track:add_processor_by_index (plugin, 1, nil, true)
	export (format.folder)
	track:remove_processor (plugin, nil, true)
end

-- Ardour 8 aborts at exit while a thread of its own that loads MIDI patch
-- files is still running; it is done after about 3 s.
ARDOUR.LuaAPI.usleep (3000000)
close_session ()
print ("done")
quit ()
