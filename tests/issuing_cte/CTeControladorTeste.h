#pragma once
// Base dos testes do controlador de CT-e: a base do CT-e com uma ponte
// fiscal de mentira que anota as chamadas (o e-mail guarda uma cópia dos
// anexos, que o controlador apaga depois) e uma janela que anota as telas e
// a camada "Carregando".
#include "issuing/cte/controller.cte.h"
#include "tests/issuing_cte/CTeTeste.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

class TPonteCTTeste final : public IPonteCT {
public:
    QStringList Chamadas;
    // Steers EnviaEmail alone; the other bridge calls go through Anota and succeed whatever this
    // holds.
    bool RespostaEmail = true;
    QString MensagemEmail;
    // Left empty, no copy is made. The folder must already exist, since QFile::copy doesn't create
    // it and its result is not checked.
    QString PastaCopias; // onde o e-mail guarda a cópia dos anexos
    // O último e-mail.
    QString Para, Copia, Assunto;
    QStringList Corpo, Anexos;

    bool TransmiteCTe(int id, TRetornoCT&) override { return Anota(QStringLiteral("transmite %1").arg(id)); }
    bool ConsultaCTe(int id, TRetornoCT&, QString&) override { return Anota(QStringLiteral("consulta %1").arg(id)); }
    bool CancelaCTe(int id, const QString&, QString&) override { return Anota(QStringLiteral("cancela %1").arg(id)); }
    bool CartaCorrecaoCTe(int id, const TCorrecoesCT&, QString&) override
    {
        return Anota(QStringLiteral("carta %1").arg(id));
    }
    bool ImprimeCTe(int id, QString&) override { return Anota(QStringLiteral("imprime %1").arg(id)); }
    bool ExportaCTe(int id, const QString&, QString&) override { return Anota(QStringLiteral("exporta %1").arg(id)); }
    bool ImprimeEventoCTe(int id, int idEvento, int tipo, QString&) override
    {
        return Anota(QStringLiteral("imprime evento %1 %2 %3").arg(id).arg(idEvento).arg(tipo));
    }
    bool ExportaEventoCTe(int id, int idEvento, int tipo, const QString&, QString&) override
    {
        return Anota(QStringLiteral("exporta evento %1 %2 %3").arg(id).arg(idEvento).arg(tipo));
    }
    bool EnviaEmailCTe(int id, const QString& destinatario, QString&) override
    {
        return Anota(QStringLiteral("email %1 %2").arg(id).arg(destinatario));
    }
    bool EnviaEmail(const QString& para, const QString& copia, const QString& assunto, const QStringList* corpo,
                    const QStringList& anexos, QString& mensagem) override
    {
        Chamadas << QStringLiteral("email para %1").arg(para);
        Para = para;
        Copia = copia;
        Assunto = assunto;
        // A null body is stored as an empty list, so a test can't tell the two apart here.
        Corpo = corpo ? *corpo : QStringList();
        Anexos = anexos;
        if (!PastaCopias.isEmpty())
            for (const QString& a : anexos) {
                const QString destino = PastaCopias + QLatin1Char('/') + QFileInfo(a).fileName();
                // QFile::copy refuses to overwrite, so a leftover from an earlier send has to go
                // first. Two attachments with the same file name leave just the last one.
                QFile::remove(destino);
                QFile::copy(a, destino);
            }
        mensagem = MensagemEmail;
        return RespostaEmail;
    }

private:
    bool Anota(const QString& chamada)
    {
        // Output parameters of the callers stay untouched; a test sees success with no message
        // filled in.
        Chamadas << chamada;
        return true;
    }
};

class TJanelaCTTeste final : public IJanelaCT {
public:
    QStringList Chamadas;
    void AbreTela(TTelaId tela, int id, int modo) override
    {
        Chamadas << QStringLiteral("tela %1 %2 %3").arg(NumeroTela(tela)).arg(id).arg(modo);
    }
    void Carregando(bool ligado, const QString& titulo) override
    {
        Chamadas << (ligado ? QStringLiteral("carregando ") + titulo : QStringLiteral("carregado"));
    }
    void DetalheCarregando(const QString& texto) override { Chamadas << QStringLiteral("detalhe ") + texto; }
};

class TesteControladorCTe : public TesteCTe {
protected:
    std::shared_ptr<TPonteCTTeste> ponte = std::make_shared<TPonteCTTeste>();
    std::shared_ptr<TJanelaCTTeste> janelaCT = std::make_shared<TJanelaCTTeste>();

    void SetUp() override
    {
        TesteCTe::SetUp();
        DefinePonteCT(ponte);
        DefineJanelaCT(janelaCT);
    }
    void TearDown() override
    {
        DefinePonteCT(nullptr);
        DefineJanelaCT(nullptr);
        TesteCTe::TearDown();
    }
};
