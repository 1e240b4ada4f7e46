function v = orvane_matlab_version()
%ORVANE_MATLAB_VERSION The host version as major + minor/100.
%   V = ORVANE_MATLAB_VERSION() answers 7.04 for version 7.4 (version text
%   "7.4.0.287 (R2007a)") and 7.03 for "7.3.0". The block support library
%   calls it with no inputs and compares the answer with 7.04, so the value
%   is built from its decimal text to equal that literal exactly.
  text = version();
  tokens = regexp(text, '^\s*(\d+)\.(\d+)', 'tokens', 'once');
  if isempty(tokens)
    error('orvane_matlab_version:unknown', ...
          'Cannot read the version from "%s"', text);
  end
  major = str2double(tokens{1});
  minor = str2double(tokens{2});
  if minor < 100
    v = str2double(sprintf('%d.%02d', major, minor));
  else
    v = major + minor / 100;
  end
end
