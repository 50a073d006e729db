#pragma once
// Repositório de certificados em cartão ou token (certificado A3) pela
// interface PKCS#11: o módulo do fabricante (ou o proxy do p11-kit, ou o
// OpenSC) é carregado em tempo de execução; os certificados do cartão são
// listados, um é escolhido pelo número de série ou pelo usuário, e a chave
// privada, que nunca sai do cartão, assina o XML e o aperto de mão TLS.
//
// O PIN é a senha do componente (TDFeSSL::Senha): apresentado ao cartão uma
// vez por processo e por certificado, e retirado quando o certificado é
// descarregado. Um PIN recusado pelo cartão não é apresentado de novo
// (cada tentativa errada aproxima o cartão do bloqueio).
#include "fiscal/engine/DoxDFeOpenSSL.h"

#include <functional>

class TDFePKCS11 : public TDFeOpenSSL {
public:
    explicit TDFePKCS11(TDFeSSL* aDFeSSL);
    ~TDFePKCS11() override;

    QString NomeClasse() const override { return QStringLiteral("TDFePKCS11"); }

    QByteArray GetCertPFXData() override;
    void CarregarCertificadoDeNumeroSerie() override;
    void DescarregarCertificado() override;
    QString SelecionarCertificado() override;
    void LerCertificadosStore() override;
    QString Versao() override;

    // Caminho do módulo PKCS#11 (vale para o processo). Vazio: o primeiro
    // que existir de CaminhosPadrao().
    static void SetCaminhoModulo(const QString& caminho);
    static QString CaminhoModulo();
    static QStringList CaminhosPadrao();

    // Diálogo de escolha do certificado, registrado pela camada de telas:
    // recebe a lista e devolve o índice escolhido (-1 = cancelado).
    using TSelecionador = std::function<int(const TListaCertificados&)>;
    static void SetSelecionador(TSelecionador selecionador);

    // Número de série como o repositório o escreve: hexadecimal maiúsculo,
    // sem espaços, ":" nem outros separadores ("1a:2b" -> "1A2B").
    static QString NormalizarNumeroSerie(const QString& serie);
    // true quando o PIN deste certificado já foi apresentado neste processo.
    static bool PINApresentado(const QString& serie);
};

// Faz cryWinCrypt e cryCNGCrypt (o certificado A3 do repositório, escolhido
// pelo número de série) usarem o repositório PKCS#11 nesta plataforma.
// Pode ser chamado mais de uma vez.
void RegistrarRepositorioPKCS11();
