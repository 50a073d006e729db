#pragma once
// Computador sem impressora: nenhuma instalada, nenhuma padrão e a fila do
// sistema de volta (sem a troca dos testes). Com anotarAvisos, os avisos de
// onde ficou o PDF ficam em Avisos em vez de ir aos diálogos.
#include "platform/PastaPrograma.h"
#include "platform/SaidaImpressao.h"

#include <QDir>
#include <QStringList>

class TSemImpressora {
public:
    explicit TSemImpressora(bool anotarAvisos = true)
        : m_impressoras(SaidaImpressao::ConsultaImpressoras)
        , m_padrao(SaidaImpressao::ConsultaImpressoraPadrao)
        , m_envio(SaidaImpressao::EnvioImpressora)
        , m_aviso(SaidaImpressao::Aviso)
    {
        SaidaImpressao::ConsultaImpressoras = [] { return QStringList(); };
        SaidaImpressao::ConsultaImpressoraPadrao = [] { return QString(); };
        SaidaImpressao::EnvioImpressora = nullptr;
        if (anotarAvisos)
            SaidaImpressao::Aviso = [this](const QString& titulo, const QString& texto) {
                Avisos << titulo + QStringLiteral(": ") + texto;
            };
    }
    ~TSemImpressora()
    {
        SaidaImpressao::ConsultaImpressoras = m_impressoras;
        SaidaImpressao::ConsultaImpressoraPadrao = m_padrao;
        SaidaImpressao::EnvioImpressora = m_envio;
        SaidaImpressao::Aviso = m_aviso;
    }
    TSemImpressora(const TSemImpressora&) = delete;
    TSemImpressora& operator=(const TSemImpressora&) = delete;

    QStringList Avisos;

    // Os PDF gravados na pasta dos impressos, com o caminho inteiro.
    static QStringList PDFs()
    {
        const QDir pasta(SaidaImpressao::PastaImpressos());
        QStringList r;
        for (const QString& n : pasta.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
            r << pasta.filePath(n);
        return r;
    }

private:
    std::function<QStringList()> m_impressoras;
    std::function<QString()> m_padrao;
    std::function<void(const TRelatorioPreparado&, const QString&)> m_envio;
    std::function<void(const QString&, const QString&)> m_aviso;
};
