#pragma once
// Transporte HTTP simples sobre libcurl (GET/POST, cabeçalhos, tempo limite,
// proxy, TLS com verificação do servidor e versão mínima). Serve ao objeto
// de segurança enquanto nenhum transporte completo for registrado para o
// valor de SSLHttpLib (p.ex. para baixar o PFX de URLPFX).
#include "fiscal/engine/DoxDFeSSL.h"

#include <atomic>

class TDFeSSLHttpBasico : public TDFeSSLHttpClass {
public:
    explicit TDFeSSLHttpBasico(TDFeSSL* aDFeSSL);
    ~TDFeSSLHttpBasico() override;

    QString DescricaoUltimoErro() override;
    void Execute() override;
    void Abortar() override;

    // Código interno usado para tempo esgotado (o mesmo dos soquetes).
    static constexpr int CodigoTempoEsgotado = 10060;

private:
    QString m_ultimoErro;
    std::atomic<bool> m_abortar{false};
};
