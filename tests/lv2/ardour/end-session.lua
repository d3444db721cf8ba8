-- Run by the session scripts last: closes the session and ends the process once
-- Ardour's thread that loads MIDI patch files (MIDNAMLoader) has finished, for
-- Ardour 8 aborts when the process exits while that thread still runs. It takes
-- seconds, longer on a busy machine; this waits for it, at most 120 s.

local function own_pid ()
	local stat = assert (io.open ("/proc/self/stat"))
	local pid = stat:read ("*n")
	stat:close ()
	return pid
end

local function patch_loader_running (pid)
	local tasks = assert (io.popen ("ls /proc/" .. pid .. "/task"))

	for task in tasks:lines () do
		local comm = io.open ("/proc/" .. pid .. "/task/" .. task .. "/comm")

		if comm then
			local name = comm:read ("*l")
			comm:close ()

			if name == "MIDNAMLoader" then
				tasks:close ()
				return true
			end
		end
	end

	tasks:close ()
	return false
end

local pid = own_pid ()

for _ = 1, 1200 do
	if not patch_loader_running (pid) then break end
	ARDOUR.LuaAPI.usleep (100000)
end
assert (not patch_loader_running (pid), "Ardour's MIDI patch loader still runs after 120 s")

close_session ()
print ("done")
quit ()
