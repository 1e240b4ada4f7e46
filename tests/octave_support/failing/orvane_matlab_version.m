% Stands in for a broken version function: counts its calls, then fails.
function v = orvane_matlab_version ()
  global orvane_failing_version_calls
  orvane_failing_version_calls = orvane_failing_version_calls + 1;
  error ('orvane_test:broken', 'version function broken on purpose');
end
