// Asks the system's DXGI for the two things the framework's Direct2D window renderer relies on,
// and prints what it answers: a swap chain for composition (where the editor is drawn) and the
// wait for a display's vertical blank (which paces its repaints). Used to tell a platform's own
// gaps (Wine's, for instance) from the plug-in's.

#include <d3d11.h>
#include <dxgi1_2.h>

#include <cstdio>

int main()
{
    ID3D11Device* device = nullptr;
    auto hr = D3D11CreateDevice (nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT,
                                 nullptr, 0, D3D11_SDK_VERSION, &device, nullptr, nullptr);
    std::printf ("D3D11CreateDevice: 0x%08lx\n", (unsigned long) hr);
    if (FAILED (hr))
        return 1;

    IDXGIDevice* dxgiDevice = nullptr;
    IDXGIAdapter* adapter = nullptr;
    IDXGIFactory2* factory = nullptr;
    device->QueryInterface (__uuidof (IDXGIDevice), (void**) &dxgiDevice);
    dxgiDevice->GetAdapter (&adapter);
    adapter->GetParent (__uuidof (IDXGIFactory2), (void**) &factory);

    DXGI_SWAP_CHAIN_DESC1 desc {};
    desc.Width = 820;
    desc.Height = 420;
    desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 2;
    desc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL;
    desc.AlphaMode = DXGI_ALPHA_MODE_IGNORE;
    IDXGISwapChain1* swapChain = nullptr;
    hr = factory->CreateSwapChainForComposition (device, &desc, nullptr, &swapChain);
    std::printf ("IDXGIFactory2::CreateSwapChainForComposition: 0x%08lx, swap chain %s\n",
                 (unsigned long) hr, swapChain != nullptr ? "made" : "none");

    IDXGIOutput* output = nullptr;
    if (SUCCEEDED (adapter->EnumOutputs (0, &output)))
    {
        hr = output->WaitForVBlank();
        std::printf ("IDXGIOutput::WaitForVBlank: 0x%08lx\n", (unsigned long) hr);
        output->Release();
    }

    if (swapChain != nullptr)
        swapChain->Release();
    factory->Release();
    adapter->Release();
    dxgiDevice->Release();
    device->Release();
    return 0;
}
