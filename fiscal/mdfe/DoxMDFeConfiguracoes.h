#pragma once
// Configurações do componente do MDF-e: a árvore comum com a versão do
// leiaute (parte geral) e as pastas e opções de gravação dos manifestos e
// eventos (parte de arquivos). Chaves do INI na seção "MDFe".
#include "fiscal/engine/DoxDFeConfiguracoes.h"
#include "fiscal/mdfe/DoxMDFe.Conversao.h"

#include <QDate>
#include <QString>

namespace mdfe {

class TGeralConfMDFe : public TGeralConf {
public:
    explicit TGeralConfMDFe(TConfiguracoes* configuracoes);

    void Assign(const TGeralConf& origem) override;
    void GravarIni(TArquivoIni& ini) const override;
    void LerIni(const TArquivoIni& ini) override;

    TVersaoMDFe VersaoDF() const { return m_VersaoDF; }
    void SetVersaoDF(TVersaoMDFe v) { m_VersaoDF = v; }

private:
    TVersaoMDFe m_VersaoDF = TVersaoMDFe::ve300;
};

class TArquivosConfMDFe : public TArquivosConf {
public:
    explicit TArquivosConfMDFe(TConfiguracoes* configuracoes);

    void Assign(const TArquivosConf& origem) override;
    void GravarIni(TArquivoIni& ini) const override;
    void LerIni(const TArquivoIni& ini) override;

    // Pasta dos manifestos (literal "MDFe").
    QString GetPathMDFe(const QDate& data = QDate(), const QString& CNPJ = QString(), const QString& IE = QString());
    // Pasta dos eventos (literal "Evento"; com AdicionarLiteral, mais uma
    // pasta com o nome do tipo de evento, criada quando falta).
    QString GetPathEvento(TDoxTipoEvento tipoEvento, const QString& CNPJ = QString(), const QString& IE = QString(),
        const QDate& data = QDate());

    bool EmissaoPathMDFe() const { return m_EmissaoPathMDFe; }
    void SetEmissaoPathMDFe(bool v) { m_EmissaoPathMDFe = v; }
    bool SalvarApenasMDFeProcessados() const { return m_SalvarApenasMDFeProcessados; }
    void SetSalvarApenasMDFeProcessados(bool v) { m_SalvarApenasMDFeProcessados = v; }
    bool NormatizarMunicipios() const { return m_NormatizarMunicipios; }
    void SetNormatizarMunicipios(bool v) { m_NormatizarMunicipios = v; }
    QString PathMDFe() const { return m_PathMDFe; }
    void SetPathMDFe(const QString& v) { m_PathMDFe = v; }
    QString PathEvento() const { return m_PathEvento; }
    void SetPathEvento(const QString& v) { m_PathEvento = v; }
    QString PathArquivoMunicipios() const { return m_PathArquivoMunicipios; }
    void SetPathArquivoMunicipios(const QString& v) { m_PathArquivoMunicipios = v; }
    bool SalvarEvento() const { return m_SalvarEvento; }
    void SetSalvarEvento(bool v) { m_SalvarEvento = v; }

private:
    bool m_EmissaoPathMDFe = false;
    bool m_SalvarApenasMDFeProcessados = false;
    bool m_NormatizarMunicipios = false;
    QString m_PathMDFe;
    QString m_PathEvento;
    QString m_PathArquivoMunicipios;
    bool m_SalvarEvento = false;
};

class TConfiguracoesMDFe : public TConfiguracoes {
public:
    explicit TConfiguracoesMDFe(TDoxDFe* owner = nullptr);

    TGeralConfMDFe& Geral() { return static_cast<TGeralConfMDFe&>(TConfiguracoes::Geral()); }
    const TGeralConfMDFe& Geral() const { return static_cast<const TGeralConfMDFe&>(TConfiguracoes::Geral()); }
    TArquivosConfMDFe& Arquivos() { return static_cast<TArquivosConfMDFe&>(TConfiguracoes::Arquivos()); }
    const TArquivosConfMDFe& Arquivos() const
    {
        return static_cast<const TArquivosConfMDFe&>(TConfiguracoes::Arquivos());
    }

protected:
    std::unique_ptr<TGeralConf> CreateGeralConf() override;
    std::unique_ptr<TArquivosConf> CreateArquivosConf() override;
};

} // namespace mdfe
