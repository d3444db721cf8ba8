ardour { ["type"] = "dsp", name = "Sumfloor Test Signal", category = "Utility", license = "MIT",
         author = "Quintmere", description = "A stereo test signal that is a function of the session position alone: silence for the first 24000 samples, then noise over a 60 Hz tone in opposite phase on the two sides. Silent while the transport stands." }

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

local silent_samples = 24000

-- A number in -1..1 for each position, from a linear congruential step.
local function noise (position)
	return ((position * 1103515245 + 12345) % 2147483648) / 1073741824 - 1
end

function dsp_run (ins, outs, n_samples)
	local left, right = outs[1]:array (), outs[2]:array ()
	local rolling = Session:transport_rolling ()
	local start = Session:transport_sample ()

	for i = 1, n_samples do
		local position = start + i - 1
		local l, r = 0, 0

		if rolling and position >= silent_samples then
			local tone = 0.4 * math.sin (2 * math.pi * 60 * position / 48000)
			local hiss = 0.2 * noise (position)
			l = hiss + tone
			r = 0.7 * hiss - tone
		end

		left[i], right[i] = l, r
	end
end
